#include "cli/cli_options.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "cli/file_names.h"
#include "cli/picture_file.h"
#include "cli/picture_scale.h"
#include "cli/trace.h"
#include "cli/utf8.h"
#include "platform/plotter.h"

namespace cli {

const char* const kVersion = "mcarea-cli (mcarea) " MCAREA_VERSION;

namespace {

using Kind = OptionSpec::Kind;

base::Status Refuse(std::string reason) {
  return base::Error{"UsageError", std::move(reason)};
}

// A decimal number as a user writes one: digits only (no sign, blank or prefix) and no leading
// zero, so that 010 cannot be taken for octal; any length, checked against low ... high.
base::Result<std::uint64_t> ReadDecimal(const std::string& text, std::uint64_t low,
                                        std::uint64_t high) {
  std::string range = "(";
  range += std::to_string(low);
  range += " ... ";
  range += std::to_string(high);
  range += ')';
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return base::Error{"UsageError", "not a decimal number " + range};
  }
  if (text.size() > 1 && text[0] == '0') {
    return base::Error{"UsageError", "leading zeros are not allowed"};
  }
  std::uint64_t value = 0;
  for (char c : text) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > high) break;  // stops before the value could wrap
  }
  if (value < low || value > high) return base::Error{"UsageError", "out of range " + range};
  return value;
}

// A plot's file: a name, then .svg or .png.
bool IsPlotFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  return (ext == "svg" || ext == "png") && path.size() > ext.size() + 1;
}

base::Status NoValue(const std::string&, CliOptions&) {
  return {};
}

constexpr OptionSpec kTable[] = {
    {"--seed", "", Kind::kValue, "S",
     [](const std::string& value, CliOptions& o) -> base::Status {
       const auto number = ReadDecimal(value, 0, 0xFFFFFFFFull);
       if (!number) return number.Failure();
       o.seed = static_cast<std::uint32_t>(*number);
       return {};
     },
     "seed the run with S (0 ... 4294967295) so that it can be repeated;\n"
     "without it the seed comes from the system's random source",
     1},
    {"--separator", "", Kind::kValue, "C",
     [](const std::string& value, CliOptions& o) -> base::Status {
       const std::optional<std::uint32_t> c = SingleScalar(value);
       if (!c) return Refuse("one character is needed, in UTF-8");
       if (IsControl(*c)) return Refuse("a control character cannot be the separator");
       o.separator = value;
       return {};
     },
     "decimal separator of S instead of the locale's (one character)", 2},
    {"--picture", "", Kind::kValue, "FILE",
     [](const std::string& value, CliOptions& o) -> base::Status {
       if (FormatForFile(value) == PictureFormat::kUnknown) {
         return Refuse("the file name must end in .png, .ppm or .pbm");
       }
       o.picture = value;
       return {};
     },
     "write the 200 x 200 picture the run left (.png, .ppm or .pbm), also\n"
     "after an error",
     3},
    {"--threads", "", Kind::kValue, "K",
     [](const std::string& value, CliOptions& o) -> base::Status {
       const auto number = ReadDecimal(value, 1, 256);
       if (!number) return number.Failure();
       o.threads = static_cast<int>(*number);
       return {};
     },
     "sample with K worker threads (1 ... 256) instead of one per core;\n"
     "the result is the same for every K",
     6},
    {"--hits-in-colour", "", Kind::kFlag, "",
     [](const std::string&, CliOptions& o) -> base::Status {
       o.study.hits_in_colour = true;
       return {};
     },
     "with --picture: each dot in a cell that counts as a hit blue, each\n"
     "other dot orange; the outline black",
     4},
    {"--picture-scale", "", Kind::kValue, "K",
     [](const std::string& value, CliOptions& o) -> base::Status {
       const auto number = ReadDecimal(value, 1, kMaxPictureScale);
       if (!number) return number.Failure();
       o.picture_scale = static_cast<int>(*number);
       return {};
     },
     "with --picture: enlarge the picture K times (1 ... 8), each pixel a\n"
     "K x K square, for slides",
     5},
    {"--stats", "", Kind::kFlag, "",
     [](const std::string&, CliOptions& o) -> base::Status {
       o.stats = true;
       return {};
     },
     "after S, print N, M, the seed, the standard error of S, its 95%\n"
     "interval, its deviation from 0.9999, the cells hit and the time",
     7},
    {"--json", "", Kind::kFlag, "",
     [](const std::string&, CliOptions& o) -> base::Status {
       o.json = true;
       return {};
     },
     "print one JSON object instead of S, also when the run fails: format\n"
     "(its version), N (the text as given), N_value, M, S (the text),\n"
     "S_value, seed, standard_error, ci95_low, ci95_high (the 95% Wilson\n"
     "interval of S),\n"
     "deviation (S - 0.9999), cells_hit (distinct cells holding a dot),\n"
     "seconds, threads, error, picture_error and study_error (class and\n"
     "message, or null)",
     8},
    {"--trace", "", Kind::kValue, "FILE",
     [](const std::string& value, CliOptions& o) -> base::Status {
       if (value != "-" && !TraceFormatForFile(value)) {
         return Refuse("the file name must end in .csv or .jsonl, or be - for standard output");
       }
       o.study.trace = value;
       return {};
     },
     "write the run's convergence to FILE (.csv or .jsonl; - for standard\n"
     "output instead of S): at n = 1, 2, 5, 10, 20, 50, ... below N and at N,\n"
     "the columns n, M (hits among the first n points), S, standard_error,\n"
     "ci95_low, ci95_high and deviation",
     9},
    {"--trace-density", "", Kind::kValue, "D",
     [](const std::string& value, CliOptions& o) -> base::Status {
       if (value != "3" && value != "10") return Refuse("3 or 10 checkpoints a decade");
       o.study.trace_density = value == "3" ? study::kCoarseCheckpoints : study::kDenseCheckpoints;
       return {};
     },
     "with --trace: D checkpoints a decade, 3 (1, 2, 5, as without it) or 10\n"
     "(1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8: the curve --plot draws)",
     10},
    {"--repeat", "", Kind::kValue, "R",
     [](const std::string& value, CliOptions& o) -> base::Status {
       const auto number = ReadDecimal(value, 1, kMaxRepeat);
       if (!number) return number.Failure();
       o.study.repeat = static_cast<std::int64_t>(*number);
       return {};
     },
     "make R runs (1 ... 1000000) with the seeds S, S+1, ... (modulo 2^32),\n"
     "each the run --seed S+i makes, and print one S per line; with --stats\n"
     "then runs, mean, standard deviation, expected standard deviation (of\n"
     "the counting rule), minimum, maximum and coverage (the share of runs\n"
     "whose 95% interval holds 0.9999); with --json one object per run and a\n"
     "last one, {\"format\": 3, \"summary\": ..., \"study_error\": ...}, with\n"
     "those figures and null or why the --plot could not be made",
     11},
    {"--plot", "", Kind::kValue, "FILE",
     [](const std::string& value, CliOptions& o) -> base::Status {
       if (!IsPlotFile(value)) return Refuse("the file name must end in .svg or .png");
       o.study.plot = value;
       return {};
     },
     "draw the convergence of the run (or with --repeat the histogram of\n"
     "its estimates) to FILE, .svg or .png, with the plotting program\n"
     "mcarea-plot (package mcarea); the convergence at ten points a decade",
     12},
    {"--progress", "", Kind::kFlag, "",
     [](const std::string&, CliOptions& o) -> base::Status {
       o.progress = true;
       return {};
     },
     "show the progress bar on standard error also in a pipe and for short\n"
     "work (by itself only on a terminal, for work of more than about 2 s)",
     13},
    {"--no-progress", "", Kind::kFlag, "",
     [](const std::string&, CliOptions& o) -> base::Status {
       o.no_progress = true;
       return {};
     },
     "never show the progress bar", 14},
    {"--", "", Kind::kEndOfOptions, "", NoValue, "end of options (so that a negative N can follow)",
     15},
    {"--help", "-h", Kind::kHelp, "", NoValue, "show this text (wins over every other argument)",
     0},
    {"--version", "-V", Kind::kVersion, "", NoValue, "show the version", 0},
};

const OptionSpec* Find(std::string_view name) {
  for (const OptionSpec& option : kTable) {
    if (option.name == name || (!option.short_name.empty() && option.short_name == name)) {
      return &option;
    }
  }
  return nullptr;
}

// --help and -h win over everything else on the line (a wrong option included), then --version
// and -V; both count only before "--" and not as the value of an option.
void FindHelpAndVersion(const std::vector<std::string>& args, CliOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionSpec* option = Find(args[i]);
    if (!option) continue;
    if (option->kind == Kind::kEndOfOptions) return;
    if (option->kind == Kind::kHelp) o.help = true;
    if (option->kind == Kind::kVersion) o.version = true;
    if (option->kind == Kind::kValue) ++i;
  }
}

// The rules between options.
base::Status CheckTogether(const CliOptions& o) {
  const StudyOptions& study = o.study;
  if (study.hits_in_colour && !o.picture) return Refuse("--hits-in-colour needs --picture");
  if (study.hits_in_colour && FormatForFile(*o.picture) == PictureFormat::kPbm) {
    return Refuse("--hits-in-colour needs a .png or .ppm picture (a .pbm has no colours)");
  }
  if (study.repeat && o.picture) return Refuse("--picture cannot be used with --repeat");
  if (study.repeat && study.trace) return Refuse("--trace cannot be used with --repeat");
  if (study.trace == "-" && o.stats) return Refuse("--trace - cannot be used with --stats");
  if (study.trace_density && !study.trace) return Refuse("--trace-density needs --trace");
  if (o.picture_scale && !o.picture) return Refuse("--picture-scale needs --picture");
  // One file for both would end as the plot alone, the picture lost without a word.
  if (o.picture && study.plot &&
      std::filesystem::path(*o.picture).lexically_normal() ==
          std::filesystem::path(*study.plot).lexically_normal()) {
    return Refuse("--picture and --plot name the same file");
  }
  if (o.progress && o.no_progress) {
    return Refuse("--progress and --no-progress cannot be used together");
  }
  return {};
}

// "  --seed S        seed the run ...", the lines after the first indented as far.
// Built piece by piece: GCC 12 warns (-Wrestrict) about the one long sum.
std::string HelpEntry(const std::string& label, std::string_view help) {
  constexpr std::size_t kColumn = 16;
  std::string text = "  ";
  text += label;
  text.append(label.size() < kColumn ? kColumn - label.size() : 2, ' ');
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = help.find('\n', start);
    if (start > 0) text.append(kColumn + 2, ' ');
    text += help.substr(start, end == std::string_view::npos ? end : end - start);
    text += '\n';
    if (end == std::string_view::npos) return text;
    start = end + 1;
  }
}

}  // namespace

std::span<const OptionSpec> Options() {
  return kTable;
}

const std::string& Usage() {
  static const std::string usage = [] {
    std::vector<const OptionSpec*> listed;
    for (const OptionSpec& option : kTable) {
      if (option.usage_rank > 0) listed.push_back(&option);
    }
    std::sort(listed.begin(), listed.end(), [](const OptionSpec* a, const OptionSpec* b) {
      return a->usage_rank < b->usage_rank;
    });
    std::string line = "usage: mcarea-cli";
    for (const OptionSpec* option : listed) {
      line += " [";
      line += option->name;
      if (!option->value_name.empty()) {
        line += ' ';
        line += option->value_name;
      }
      line += ']';
    }
    return line + " N";
  }();
  return usage;
}

const std::string& Help() {
  static const std::string help = [] {
    std::string text =
        "Estimates the area of the triangle by the Monte Carlo method, as the mcarea window "
        "does,\n"
        "and prints the estimate S exactly as the window shows it.\n"
        "\n";
    text += HelpEntry("N",
                      "the number of points, read as the window reads its edit box\n"
                      "(' 42', '$1F', '-0' are numbers; '42 ' is not)");
    for (const OptionSpec& option : kTable) {
      std::string label;
      if (!option.short_name.empty()) {
        label += option.short_name;
        label += ", ";
      }
      label += option.name;
      if (!option.value_name.empty()) {
        label += ' ';
        label += option.value_name;
      }
      text += HelpEntry(label, option.help);
      if (option.name == "--plot" && !platform::HasPlotter()) {
        text += HelpEntry("", "(not in this build: plotting is on Linux only)");
      }
    }
    text +=
        "\n"
        "S, K, R and D are decimal numbers without a sign or leading zeros. Each option may be "
        "given\n"
        "once; a value follows as the next argument or after '=' (--seed=5).\n"
        "\n"
        "Exit status: 0 done, 1 the run failed or an output could not be written (the message\n"
        "is on standard error), 2 the command line is wrong.\n";
    return text;
  }();
  return help;
}

base::Result<CliOptions> ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions o;
  FindHelpAndVersion(args, o);
  if (o.help || o.version) return o;
  const auto refuse = [](std::string reason) {
    return base::Error{"UsageError", std::move(reason)};
  };
  std::vector<std::string> positional;
  std::set<std::string_view> seen;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg[1] != '-') {
      const bool looks_negative = (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '$';
      return refuse(looks_negative ? "a negative N must follow --" : "unknown option " + arg);
    }
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const OptionSpec* option = Find(name);
    // --help and --version were looked for above: here only with '=', which they do not take.
    if (!option || (option->kind != Kind::kFlag && option->kind != Kind::kValue)) {
      return refuse("unknown option " + name);
    }
    std::string value;
    if (option->kind == Kind::kFlag) {
      if (eq != std::string::npos) return refuse(name + " takes no value");
      if (!seen.insert(option->name).second) return refuse(name + " is given twice");
    } else {
      if (!seen.insert(option->name).second) return refuse(name + " is given twice");
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return refuse(name + " needs a value");
      }
    }
    if (const base::Status applied = option->apply(value, o); !applied) {
      std::string reason = name;
      reason += " '";
      reason += value;
      reason += "': ";
      reason += applied.Failure().message;
      return refuse(std::move(reason));
    }
  }
  if (positional.size() != 1) {
    return refuse(positional.empty() ? "N is missing" : "only one N may be given");
  }
  o.n_text = positional.front();
  if (const base::Status together = CheckTogether(o); !together) return together.Failure();
  return o;
}

}  // namespace cli
