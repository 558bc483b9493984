#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "plot/plot_data.h"

namespace plot {

// The lines of a file, or of standard input for "-", read a block at a time: only the line being
// read is held, however long the input, and a line is at most kLongestLine bytes. A file that
// cannot be opened or read gives the system's reason ("Is a directory", "No such file or
// directory") in Status(), and a longer line the error kInputError naming it; the lines then end.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;

class FileLines : public LineSource {
 public:
  explicit FileLines(const std::string& path);
  ~FileLines() override;
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

  std::optional<Line> Next() override;
  [[nodiscard]] const base::Status& Status() const { return status_; }

 private:
  bool Fill();  // more of the input into buffer_; false at its end or on an error

  int fd_ = -1;
  bool own_ = false;
  bool ended_ = false;
  std::string buffer_;  // from the start of the line being read on
  std::size_t start_ = 0;
  std::size_t number_ = 0;
  base::Status status_;
};

}  // namespace plot
