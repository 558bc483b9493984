#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/standard_output.h"

namespace platform {

void PrepareStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened for the other direction, so that every use fails as on the closed stream.
    const int stand_in = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (stand_in != fd && stand_in >= 0) close(stand_in);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

// A POSIX stream writes its bytes as they are.
void WriteStandardOutputAsData() {}

}  // namespace platform
