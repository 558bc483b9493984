#include "cli/cli_options.h"

#include "cli/picture_file.h"

namespace cli {

const char* const kUsage =
    "usage: mcarea-cli [--seed S] [--separator C] [--picture FILE] [--threads K] [--stats] "
    "[--json] [--] N";

const char* const kHelp =
    "Estimates the area of the triangle by the Monte Carlo method, as the mcarea window does,\n"
    "and prints the estimate S exactly as the window shows it.\n"
    "\n"
    "  N               the number of points, read as the window reads its edit box\n"
    "                  (' 42', '$1F', '-0' are numbers; '42 ' is not)\n"
    "  --seed S        seed the run with S (0 ... 4294967295) instead of the tick count\n"
    "  --separator C   decimal separator of S instead of the locale's (one character)\n"
    "  --picture FILE  write the 200 x 200 picture the run left (.png or .ppm), also after\n"
    "                  an error\n"
    "  --threads K     sample with K worker threads (1 ... 256) instead of one per core;\n"
    "                  the result is the same for every K\n"
    "  --stats         after S, print N, M, the seed, the standard error of S and the time\n"
    "  --json          print one JSON object instead of S, also when the run fails: N (the\n"
    "                  text as given), N_value, M, S (the text), S_value, seed,\n"
    "                  standard_error, seconds, threads and error (class and message, or null)\n"
    "  --              end of options (so that a negative N can follow)\n"
    "  --help          show this text\n"
    "\n"
    "Exit status: 0 done, 1 the run failed (the message is on standard error),\n"
    "2 the command line is wrong.\n";

namespace {

// Plain decimal digits only (no sign, no blank), at most max_digits of them, within low..high.
std::optional<std::uint64_t> ParseDecimal(const std::string& text, std::size_t max_digits,
                                          std::uint64_t low, std::uint64_t high) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseSeed(const std::string& text) {
  const auto value = ParseDecimal(text, 10, 0, 0xFFFFFFFFull);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<int> ParseThreads(const std::string& text) {
  const auto value = ParseDecimal(text, 3, 1, 256);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// One whole UTF-8 character: a lead byte and exactly the continuation bytes it announces.
bool IsOneCharacter(const std::string& text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || text.size() != length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) >> 6) != 0x2) return false;
  }
  return true;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  CliOptions& o = parsed.options;
  std::vector<std::string> positional;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
      if (!options_ended && arg.size() >= 2 && arg[0] == '-') {
        const bool looks_negative = arg[1] >= '0' && arg[1] <= '9';
        parsed.error = looks_negative ? "a negative N must follow --" : "unknown option " + arg;
        return parsed;
      }
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::optional<std::string> value;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const bool takes_value =
        arg == "--seed" || arg == "--separator" || arg == "--picture" || arg == "--threads";
    if (takes_value && !value) {
      if (i + 1 >= args.size()) {
        parsed.error = arg + " needs a value";
        return parsed;
      }
      value = args[++i];
    }
    if (!takes_value && value) {
      parsed.error = arg + " takes no value";
      return parsed;
    }
    if (arg == "--seed") {
      o.seed = ParseSeed(*value);
      if (!o.seed) {
        parsed.error = "bad seed '" + *value + "' (0 ... 4294967295)";
        return parsed;
      }
    } else if (arg == "--separator") {
      if (!IsOneCharacter(*value)) {
        parsed.error = "the separator must be one character";
        return parsed;
      }
      o.separator = *value;
    } else if (arg == "--picture") {
      if (FormatForFile(*value) == PictureFormat::kUnknown) {
        parsed.error = "picture file must end in .png or .ppm";
        return parsed;
      }
      o.picture = *value;
    } else if (arg == "--threads") {
      o.threads = ParseThreads(*value);
      if (!o.threads) {
        parsed.error = "bad thread count '" + *value + "' (1 ... 256)";
        return parsed;
      }
    } else if (arg == "--stats") {
      o.stats = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--help") {
      o.help = true;
    } else {
      parsed.error = "unknown option " + arg;
      return parsed;
    }
  }
  if (o.help) return parsed;
  if (positional.size() != 1) {
    parsed.error = positional.empty() ? "N is missing" : "only one N may be given";
    return parsed;
  }
  o.n_text = positional.front();
  return parsed;
}

}  // namespace cli
