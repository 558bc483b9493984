/*
 * Escapes and prefixes messages for standard error, and turns a failed close of standard output
 * into status 1, whatever status was passed.
 */
#include "cli/output.h"

#include <string>

#include "cli/json_report.h"

namespace cli {

void Output::Error(std::string_view message) {
  platform::WriteStandardError("mcarea-cli: " + TerminalText(message) + "\n");
}

int Output::Finish(int status) {
  const base::Status closed = out_.Close();
  if (closed) return status;
  Error("write error: " + closed.Failure().message);
  return 1;
}

}  // namespace cli
