#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/common/option_table.h"
#include "cli/progress_bar.h"
#include "study/summaries.h"

namespace cli {

// The options for studying the estimate: the trace of a run's convergence, repeated runs, their
// plot and the picture with hits and misses in colour.
struct StudyOptions {
  std::optional<std::string> trace;  // a .csv or .jsonl file, or "-" for standard output
  std::optional<std::int64_t> repeat;
  std::optional<std::string> plot;  // a .svg or .png file
  bool hits_in_colour = false;
  // Checkpoints a decade in the trace file: study::kCoarseCheckpoints or kDenseCheckpoints.
  std::optional<int> trace_density;
};

inline constexpr std::uint64_t kMaxRepeat = study::kMaxRepeats;

struct CliOptions {
  std::string n_text;
  std::optional<std::uint32_t> seed;
  std::optional<std::string> separator;
  std::optional<std::string> picture;
  std::optional<int> picture_scale;  // the picture enlarged so many times (1 ... 8)
  std::optional<int> threads;        // sampling workers; every core when not given
  bool stats = false;
  bool json = false;
  bool help = false;     // --help or -h, which win over every other argument
  bool version = false;  // --version or -V
  StudyOptions study;
  bool progress = false;     // --progress: the bar also in a pipe and for short work
  bool no_progress = false;  // --no-progress: never the bar
  ProgressMode Progress() const {
    return progress ? ProgressMode::kOn : no_progress ? ProgressMode::kOff : ProgressMode::kAuto;
  }
};

// One option as the command line, the usage line and --help know it. Every option is in the
// table Options() and nowhere else in the code.
using OptionRow = options::Row<CliOptions>;

// The options in the order --help shows them.
std::span<const OptionRow> Options();

// Reads the arguments, or says why they are refused (a usage error: exit status 2).
base::Result<CliOptions> ParseCommandLine(const std::vector<std::string>& args);

// The usage line and --help's text, made from the table.
const std::string& Usage();
const std::string& Help();
extern const char* const kVersion;  // the one line --version prints

}  // namespace cli
