#pragma once

#include <string_view>

#include "platform/standard_output.h"

namespace cli {

// Standard output and standard error as the batch front end uses them. Every line on standard
// error begins "mcarea-cli: " and shows control characters escaped; every write to standard
// output is checked, to its closing.
class Output {
 public:
  void Out(std::string_view text) { out_.Write(text); }
  void Error(std::string_view message);
  // Flushes and closes standard output. When anything written to it was lost, reports
  // "write error: <reason>" and gives 1; otherwise gives status.
  int Finish(int status);

 private:
  platform::StandardOutput out_;
};

}  // namespace cli
