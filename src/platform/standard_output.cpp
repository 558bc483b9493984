/*
 * Writes text to the C streams. For standard output the first errno is kept in write_errno_, which
 * turns later writes into no-ops and decides what Close returns; for standard error the results
 * are not looked at.
 */
#include "platform/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

void StandardOutput::Write(std::string_view text) {
  if (write_errno_ != 0) return;
  // Cleared so that an older error is not taken for this write's. If the failure then sets none,
  // EIO is stored, since 0 would mean no failure.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    write_errno_ = errno != 0 ? errno : EIO;
  }
}

base::Status StandardOutput::Close() {
  errno = 0;
  if (std::fflush(stdout) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
  errno = 0;
  // Closing runs even after a failed flush, but cannot replace the reason already kept.
  if (std::fclose(stdout) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
  if (write_errno_ == 0) return {};
  return base::Error{"SystemError", std::strerror(write_errno_)};
}

void WriteStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
