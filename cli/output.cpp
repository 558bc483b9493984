#include "cli/output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/json_report.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cli {

void PrepareStandardStreams() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened for the other direction, so that every use fails as on the closed stream.
    const int stand_in = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (stand_in != fd && stand_in >= 0) close(stand_in);
  }
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void Output::Out(std::string_view text) {
  if (write_errno_ != 0) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    write_errno_ = errno != 0 ? errno : EIO;
  }
}

void Output::Error(std::string_view message) {
  const std::string line = "mcarea-cli: " + TerminalText(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

int Output::Finish(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
  errno = 0;
  if (std::fclose(stdout) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
  if (write_errno_ == 0) return status;
  Error(std::string("write error: ") + std::strerror(write_errno_));
  return 1;
}

}  // namespace cli
