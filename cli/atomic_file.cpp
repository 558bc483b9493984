/*
 * Replaces a file as a whole, once for Windows and once for POSIX behind the same function. Both
 * versions create a uniquely named temporary beside the target, write the data in a loop, flush it
 * to disk, close it and only then rename it, because a rename swaps a file in one step only within
 * one file system. The first error is the one kept: it skips the steps after it except closing and
 * deleting the temporary, and becomes the returned text.
 */
#include "cli/atomic_file.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "platform/text_win32.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace cli {

#ifdef _WIN32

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
    default:
      return "system error " + std::to_string(error);
  }
}

std::wstring Folder(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  if (slash == 0 || path[slash - 1] == L':') return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  const std::wstring target = platform::Wide(path);
  wchar_t temp[MAX_PATH + 1] = {};
  // The number 0 makes the call create the empty file itself, which reserves the name; CreateFileW
  // below reopens it.
  if (GetTempFileNameW(Folder(target).c_str(), L"mca", 0, temp) == 0) return Reason(GetLastError());
  DWORD error = 0;
  const HANDLE file =
      CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
  } else {
    std::size_t done = 0;
    while (error == 0 && done < data.size()) {
      DWORD written = 0;
      // WriteFile takes a 32-bit length, so the data goes out in pieces of at most 1 MiB: 2.5 MiB
      // takes at least three calls.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1 << 20));
      if (!WriteFile(file, data.data() + done, chunk, &written, nullptr)) {
        error = GetLastError();
      }
      done += written;
    }
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    // Closed even after an error, and before the move, since the handle was opened without
    // sharing.
    if (!CloseHandle(file) && error == 0) error = GetLastError();
  }
  if (error == 0 &&
      !MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error == 0) return {};
  DeleteFileW(temp);
  return Reason(error);
}

#else

namespace {

// What a plain creation would give the file: the old file's permissions, or the umask's.
mode_t ModeFor(const std::string& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  // The mask can be read only by setting it, hence the second call that puts it back. A mask of
  // 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of nothing sets no errno, so one is supplied for the caller to report.
      if (written == 0) errno = EIO;
      return false;
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = (slash == std::string::npos ? "" : folder) + "." + name + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  int error = 0;
  // The chain stops at the first failure, so errno still belongs to that call.
  if (fchmod(fd, ModeFor(path)) != 0 || !WriteAll(fd, data) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error == 0) return {};
  unlink(temp.c_str());
  return std::strerror(error);
}

#endif

}  // namespace cli
