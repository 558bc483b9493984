// The batch front end's command line: any arguments (the input split at NUL bytes) are either
// refused with a reason or give options that keep the rules of the study options, and the same
// arguments always give the same result.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/picture_file.h"
#include "cli/trace.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "command line: %s\n", what);
  std::abort();
}

bool Plottable(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".svg" || tail == ".png";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const base::Result<cli::CliOptions> parsed = cli::ParseCommandLine(args);
  const base::Result<cli::CliOptions> again = cli::ParseCommandLine(args);
  if (parsed.Ok() != again.Ok() ||
      (!parsed.Ok() && parsed.Failure().message != again.Failure().message)) {
    Fail("the same arguments gave different results");
  }
  if (!parsed || parsed->help || parsed->version) return 0;

  const cli::CliOptions& o = parsed.Value();
  const cli::StudyOptions& study = o.study;
  if (study.repeat && (*study.repeat < 1 || *study.repeat > 1000000)) Fail("repeat out of range");
  if (study.repeat && (o.picture || study.trace)) Fail("--repeat with a picture or a trace");
  if (study.hits_in_colour &&
      (!o.picture || cli::FormatForFile(*o.picture) == cli::PictureFormat::kPbm)) {
    Fail("--hits-in-colour without a colour picture");
  }
  if (study.trace && *study.trace != "-" && !cli::TraceFormatForFile(*study.trace)) {
    Fail("a trace file of no known format");
  }
  if (study.trace == "-" && o.stats) Fail("--trace - with --stats");
  if (study.plot && !Plottable(*study.plot)) Fail("a plot file of no known format");
  return 0;
}
