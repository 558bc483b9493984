#pragma once

#include <string_view>

#include "base/result.h"

namespace platform {

// Makes the process safe to write from before anything is opened: a standard stream that was
// closed gets a stand-in that refuses writing (so a file opened later cannot take its place and
// receive the output, and the lost output is reported), and a write beyond the file size limit
// fails with an error instead of ending the process.
void PrepareStandardStreams();

// From now on standard output carries the bytes written and nothing else: on Windows its line
// ends stay LF instead of becoming CR LF, so that data a program reads (JSON, traces) is the
// same there as in a file and on every other system. Call it before the first write.
void WriteStandardOutputAsData();

// Standard output with every write checked, to its closing: the first failure is kept, and
// nothing more is written after it.
class StandardOutput {
 public:
  void Write(std::string_view text);
  // Flushes and closes standard output; fails with the system's reason when anything written
  // to it was lost.
  base::Status Close();

 private:
  int write_errno_ = 0;  // the first failure's, 0 while none
};

// One whole line (or more) on standard error, flushed at once.
void WriteStandardError(std::string_view text);

}  // namespace platform
