#include <windows.h>

#include <memory>

#include "platform/command_line.h"
#include "platform/text_win32.h"

namespace platform {

namespace {

// The arguments after the program's name (which ends at its closing quote, or at the first
// blank when it is not quoted) hold nothing that the ANSI code page or the splitting rules could
// change: no character beyond ASCII, no quote, no backslash.
bool ArgumentsArePlain(const wchar_t* line) {
  if (*line == L'"') {
    for (++line; *line != L'\0' && *line != L'"'; ++line) {
    }
    if (*line == L'"') ++line;
  } else {
    for (; *line != L'\0' && *line != L' ' && *line != L'\t'; ++line) {
    }
  }
  for (; *line != L'\0'; ++line) {
    if (*line >= 0x80 || *line == L'"' || *line == L'\\') return false;
  }
  return true;
}

using SplitCommandLine = LPWSTR*(WINAPI*)(LPCWSTR, int*);

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  const wchar_t* line = GetCommandLineW();
  // Plain arguments are argv's own. Only other ones need the system's splitting, whose library
  // is loaded just then: loading it costs a start-up tens of milliseconds under Wine.
  if (ArgumentsArePlain(line)) return std::vector<std::string>(argv + 1, argv + argc);
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  const auto split = shell == nullptr
                         ? nullptr
                         : reinterpret_cast<SplitCommandLine>(reinterpret_cast<void (*)()>(
                               GetProcAddress(shell, "CommandLineToArgvW")));
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(
      split == nullptr ? nullptr : split(line, &count), &LocalFree);
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide.get()[i]));
  return args;
}

}  // namespace platform
