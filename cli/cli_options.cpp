#include "cli/cli_options.h"

#include <set>
#include <string_view>
#include <utility>

#include "cli/picture_file.h"
#include "cli/utf8.h"

namespace cli {

const char* const kUsage =
    "usage: mcarea-cli [--seed S] [--separator C] [--picture FILE] [--hits-in-colour] "
    "[--threads K] [--stats] [--json] [--trace FILE] [--repeat R] [--plot FILE] [--] N";

const char* const kHelp =
    "Estimates the area of the triangle by the Monte Carlo method, as the mcarea window does,\n"
    "and prints the estimate S exactly as the window shows it.\n"
    "\n"
    "  N               the number of points, read as the window reads its edit box\n"
    "                  (' 42', '$1F', '-0' are numbers; '42 ' is not)\n"
    "  --seed S        seed the run with S (0 ... 4294967295) so that it can be repeated;\n"
    "                  without it the seed comes from the system's random source\n"
    "  --separator C   decimal separator of S instead of the locale's (one character)\n"
    "  --picture FILE  write the 200 x 200 picture the run left (.png, .ppm or .pbm), also\n"
    "                  after an error\n"
    "  --threads K     sample with K worker threads (1 ... 256) instead of one per core;\n"
    "                  the result is the same for every K\n"
    "  --hits-in-colour  with --picture: each dot in a cell that counts as a hit blue, each\n"
    "                  other dot orange; the outline black\n"
    "  --stats         after S, print N, M, the seed, the standard error of S, its 95%\n"
    "                  interval, its deviation from 0.9999, the cells hit and the time\n"
    "  --json          print one JSON object instead of S, also when the run fails: format\n"
    "                  (its version), N (the text as given), N_value, M, S (the text),\n"
    "                  S_value, seed, standard_error, ci95_low, ci95_high (the 95% Wilson\n"
    "                  interval of S),\n"
    "                  deviation (S - 0.9999), cells_hit (distinct cells holding a dot),\n"
    "                  seconds, threads, error, picture_error and study_error (class and\n"
    "                  message, or null)\n"
    "  --trace FILE    write the run's convergence to FILE (.csv or .jsonl; - for standard\n"
    "                  output instead of S): at n = 1, 2, 5, 10, 20, 50, ... below N and at N,\n"
    "                  the columns n, M (hits among the first n points), S, standard_error,\n"
    "                  ci95_low, ci95_high and deviation\n"
    "  --repeat R      make R runs (1 ... 1000000) with the seeds S, S+1, ... (modulo 2^32),\n"
    "                  each the run --seed S+i makes, and print one S per line; with --stats\n"
    "                  then runs, mean, standard deviation, minimum, maximum and coverage (the\n"
    "                  share of runs whose 95% interval holds 0.9999); with --json one object\n"
    "                  per run and a last one, {\"format\": 2, \"summary\": ...}, with those\n"
    "                  figures\n"
    "  --plot FILE     draw the convergence of the run (or with --repeat the histogram of\n"
    "                  its estimates) to FILE, .svg or .png, with the plotting program\n"
    "                  mcarea-plot\n"
    "  --              end of options (so that a negative N can follow)\n"
    "  -h, --help      show this text (wins over every other argument)\n"
    "  -V, --version   show the version\n"
    "\n"
    "S, K and R are decimal numbers without a sign or leading zeros. Each option may be given\n"
    "once; a value follows as the next argument or after '=' (--seed=5).\n"
    "\n"
    "Exit status: 0 done, 1 the run failed or an output could not be written (the message\n"
    "is on standard error), 2 the command line is wrong.\n";

const char* const kVersion = "mcarea-cli (mcarea) " MCAREA_VERSION;

namespace {

constexpr std::string_view kSeedRange = "0 ... 4294967295";
constexpr std::string_view kThreadsRange = "1 ... 256";
constexpr std::string_view kRepeatRange = "1 ... 1000000";

bool TakesValue(std::string_view name) {
  return name == "--seed" || name == "--separator" || name == "--picture" || name == "--threads" ||
         StudyOptionTakesValue(name);
}

// --help and -h win over everything else on the line (a wrong option included), then --version
// and -V; both count only before "--" and not as the value of an option.
void FindHelpAndVersion(const std::vector<std::string>& args, CliOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return;
    if (arg == "--help" || arg == "-h") o.help = true;
    if (arg == "--version" || arg == "-V") o.version = true;
    if (TakesValue(arg)) ++i;
  }
}

// A decimal number as a user writes one: digits only (no sign, blank or prefix) and no leading
// zero, so that 010 cannot be taken for octal; any length, checked against low ... high.
// Returns an empty string and sets value, or says what is wrong.
std::string ReadDecimal(const std::string& text, std::uint64_t low, std::uint64_t high,
                        std::string_view range, std::uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return "not a decimal number (" + std::string(range) + ")";
  }
  if (text.size() > 1 && text[0] == '0') return "leading zeros are not allowed";
  value = 0;
  for (char c : text) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > high) break;  // stops before the value could wrap
  }
  if (value < low || value > high) return "out of range (" + std::string(range) + ")";
  return {};
}

std::string ReadSeparator(const std::string& text) {
  const std::optional<std::uint32_t> c = SingleScalar(text);
  if (!c) return "one character is needed, in UTF-8";
  if (IsControl(*c)) return "a control character cannot be the separator";
  return {};
}

// Applies one option and its value; returns the reason when it is refused.
std::string ApplyOption(const std::string& name, const std::string& value, CliOptions& o) {
  std::uint64_t number = 0;
  std::string problem;
  if (name == "--seed") {
    problem = ReadDecimal(value, 0, 0xFFFFFFFFull, kSeedRange, number);
    if (problem.empty()) o.seed = static_cast<std::uint32_t>(number);
  } else if (name == "--threads") {
    problem = ReadDecimal(value, 1, 256, kThreadsRange, number);
    if (problem.empty()) o.threads = static_cast<int>(number);
  } else if (name == "--separator") {
    problem = ReadSeparator(value);
    if (problem.empty()) o.separator = value;
  } else if (name == "--picture") {
    if (FormatForFile(value) == PictureFormat::kUnknown) {
      problem = "the file name must end in .png, .ppm or .pbm";
    } else {
      o.picture = value;
    }
  } else if (name == "--repeat") {
    problem = ReadDecimal(value, 1, kMaxRepeat, kRepeatRange, number);
    if (problem.empty()) o.study.repeat = static_cast<std::int64_t>(number);
  } else {
    problem = ParseStudyFile(name, value, o.study);
  }
  if (problem.empty()) return {};
  return name + " '" + value + "': " + problem;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  CliOptions& o = parsed.options;
  FindHelpAndVersion(args, o);
  if (o.help || o.version) return parsed;
  const auto refuse = [&](std::string reason) {
    parsed.error = std::move(reason);
    return parsed;
  };
  std::vector<std::string> positional;
  std::set<std::string> seen;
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
    if (name == "--stats" || name == "--json" || name == "--hits-in-colour") {
      if (eq != std::string::npos) return refuse(name + " takes no value");
      (name == "--stats" ? o.stats : name == "--json" ? o.json : o.study.hits_in_colour) = true;
      continue;
    }
    if (!TakesValue(name)) return refuse("unknown option " + name);
    if (!seen.insert(name).second) return refuse(name + " is given twice");
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return refuse(name + " needs a value");
    }
    if (std::string problem = ApplyOption(name, value, o); !problem.empty()) {
      return refuse(std::move(problem));
    }
  }
  if (positional.size() != 1) {
    return refuse(positional.empty() ? "N is missing" : "only one N may be given");
  }
  o.n_text = positional.front();
  parsed.error = CheckStudyOptions(o.study, o.picture, o.stats);
  return parsed;
}

}  // namespace cli
