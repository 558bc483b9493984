#pragma once

#include <string>
#include <string_view>

namespace cli {

// Makes the process safe to write from before anything is opened: a standard stream that was
// closed gets a stand-in that refuses writing (so a file opened later cannot take its place and
// receive the output, and the lost output is reported), and a write beyond the file size limit
// fails with an error instead of ending the process.
void PrepareStandardStreams();

// Standard output and standard error as the batch front end uses them. Every line on standard
// error begins "mcarea-cli: " and shows control characters escaped; every write to standard
// output is checked, to its closing.
class Output {
 public:
  void Out(std::string_view text);
  void Error(std::string_view message);
  // Flushes and closes standard output. When anything written to it was lost, reports
  // "write error: <reason>" and gives 1; otherwise gives status.
  int Finish(int status);

 private:
  int write_errno_ = 0;  // the first failure's, 0 while none
};

}  // namespace cli
