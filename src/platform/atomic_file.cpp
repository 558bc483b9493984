/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. The
 * first error stops the remaining steps, and its errno value becomes the returned failure after
 * the temporary is removed.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// What a plain creation would give the file: the old file's permissions, or the umask's.
mode_t ModeFor(const std::string& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  // The umask can only be read by setting it, so it is put back at once; 022 gives 0666 & ~022 =
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

base::Error Failure(int error) {
  return {kSystemError, std::strerror(error)};
}

bool WriteAll(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so the caller is given one to report.
      if (written == 0) errno = EIO;
      return false;
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

base::Status WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The same folder means the same file system, which rename needs: "out/a.txt" gives
  // "out/.a.txt.XXXXXX".
  std::string temp = (slash == std::string::npos ? "" : folder) + "." + name + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Failure(errno);
  int error = 0;
  // mkstemp creates the file for its owner only, hence fchmod. The data is synced before the
  // rename, so that the new name does not reach the disk ahead of its contents.
  if (fchmod(fd, ModeFor(path)) != 0 || !WriteAll(fd, data) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error == 0) return {};
  unlink(temp.c_str());
  return Failure(error);
}

base::Status WriteFileAtomically(const std::string& path, std::string_view text) {
  return WriteFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
