#include "plot/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plot {

namespace {

base::Error SystemError(int error) {
  return {"SystemError", std::strerror(error)};
}

}  // namespace

FileLines::FileLines(const std::string& path) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
    return;
  }
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  own_ = fd_ >= 0;
  if (fd_ < 0) {
    status_ = SystemError(errno);
    ended_ = true;
  }
}

FileLines::~FileLines() {
  if (own_) close(fd_);
}

bool FileLines::Fill() {
  if (ended_) return false;
  buffer_.erase(0, start_);  // the lines already given are not kept
  start_ = 0;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = read(fd_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status_ = SystemError(errno);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(block, static_cast<std::size_t>(n));
    return true;
  }
}

std::optional<Line> FileLines::Next() {
  for (;;) {
    std::size_t stop = buffer_.find('\n', start_);
    while (stop == std::string::npos) {
      // Looked through already (none once the last line, without its end, has been given).
      const std::size_t seen = buffer_.size() - std::min(start_, buffer_.size());
      if (seen > kLongestLine) {
        // No output of mcarea-cli has such a line: /dev/zero, say, or a file that is no text.
        status_ = base::Error{kInputError, "line " + std::to_string(number_ + 1) +
                                               " is longer than " + std::to_string(kLongestLine) +
                                               " bytes: it is not an output of mcarea-cli"};
        ended_ = true;
        return std::nullopt;
      }
      if (!Fill()) break;
      stop = buffer_.find('\n', seen);
    }
    if (stop == std::string::npos) {
      if (!status_ || start_ >= buffer_.size()) return std::nullopt;
      stop = buffer_.size();  // the last line, without a line end
    }
    const std::string_view held = buffer_;
    Line line{++number_, held.substr(start_, stop - start_)};
    start_ = stop + 1;
    if (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    if (!line.text.empty()) return line;
  }
}

}  // namespace plot
