/*
 * Queries the console behind each standard handle at every call, caching nothing.
 */
#include <windows.h>

#include "platform/terminal.h"

namespace platform {

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  // The call fails for a file or pipe; the mode itself is not used.
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  // Both edges are inclusive: columns 0 to 119 give 120. The buffer may be wider than this visible
  // window.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace platform
