/*
 * Writes the data to a new temporary file in the target's folder, flushes and closes it, then
 * moves it over the target. A single error code runs through these steps: once it is set the later
 * ones are skipped, the temporary is deleted, and Reason turns the code into the message.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>

#include "platform/atomic_file.h"
#include "platform/text_win32.h"

namespace platform {

namespace {

// The reasons as the Linux build words them, where the two systems mean the same.
std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long";
    default:
      return "system error " + std::to_string(error);
  }
}

std::wstring Folder(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  // A root keeps its separator: "C:\a.txt" gives "C:\", since "C:" alone would mean the current
  // folder of that drive.
  if (slash == 0 || path[slash - 1] == L':') return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// A new temporary file in the folder, named after the process and a count. Not the system's
// GetTempFileNameW: it takes folders of MAX_PATH - 14 characters at most and fills a buffer of
// MAX_PATH, where a long path (which the manifest allows) may need more.
HANDLE CreateTemporary(const std::wstring& folder, std::wstring& name, DWORD& error) {
  // Shared by all threads, so that two writes at the same time in this process try different
  // names.
  static std::atomic<unsigned> count{0};
  // A root folder already ends in its separator and must not get a second one.
  const bool separated = !folder.empty() && std::wcschr(L"\\/:", folder.back()) != nullptr;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    wchar_t own[40];
    std::swprintf(own, 40, L"mca%lx-%x.tmp", GetCurrentProcessId(), count++);
    name = folder + (separated ? L"" : L"\\") + own;
    // CREATE_NEW fails on an existing file instead of opening it, so a leftover with the same name
    // is never overwritten.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      error = 0;
      return file;
    }
    error = GetLastError();
    // Only a name already taken is worth another try with the next count; any other error would
    // just repeat.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  name.clear();
  return INVALID_HANDLE_VALUE;
}

}  // namespace

base::Status WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  const std::wstring target = Wide(path);
  std::wstring temp;
  DWORD error = 0;
  const HANDLE file = CreateTemporary(Folder(target), temp, error);
  if (file == INVALID_HANDLE_VALUE) return base::Error{kSystemError, Reason(error)};
  std::size_t done = 0;
  while (error == 0 && done < data.size()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit length, so the data goes out in pieces of at most 1 MiB: 2.5 MiB
    // takes writes of 1, 1 and 0.5 MiB when each is complete.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1 << 20));
    if (!WriteFile(file, data.data() + done, chunk, &written, nullptr)) {
      error = GetLastError();
    }
    done += written;
  }
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  // The file is closed even after an error, and before the move: it was opened without sharing, so
  // an open handle would make the move fail. An earlier error is kept as the reason.
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  // Without the replace flag the move would fail whenever the target exists; write-through makes
  // the call wait until the move is on disk.
  if (error == 0 && !MoveFileExW(temp.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error == 0) return {};
  DeleteFileW(temp.c_str());
  return base::Error{kSystemError, Reason(error)};
}

base::Status WriteFileAtomically(const std::string& path, std::string_view text) {
  return WriteFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
