/*
 * Turns the command line into a CliOptions, and makes the usage line and the help text from the
 * same table of options. The generic parser walks the arguments and calls the setter in the
 * matching row, which checks one value and stores it. ParseCommandLine then deals with help and
 * version, takes the single N and has CheckTogether test the rules that involve more than one
 * option. A refusal at any step ends the parse and is returned in place of the options.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "cli/common/utf8.h"
#include "cli/file_names.h"
#include "cli/picture_file.h"
#include "cli/picture_scale.h"
#include "cli/trace.h"
#include "platform/plotter.h"

namespace cli {

// MCAREA_VERSION has to expand to a string literal, since it is joined to the text before it at
// compile time.
const char* const kVersion = "mcarea-cli (mcarea) " MCAREA_VERSION;

namespace {

using Kind = OptionRow::Kind;

using options::ReadDecimal;
using options::Refuse;

// A plot's file: a name, then .svg or .png.
bool IsPlotFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  // The length test refuses a name that is only an extension: .svg has 4 characters, not more than
  // 3 + 1, while a.svg has 5.
  return (ext == "svg" || ext == "png") && path.size() > ext.size() + 1;
}

// Fills the setter's place in the rows that store nothing. For --help and --version the parser
// reports the word it met in its result, and ParseCommandLine copies that into the options.
base::Status NoValue(const std::string&, CliOptions&) {
  return {};
}

// The parser, the usage line, the help and Options() all read this table, so a new row reaches all
// of them, and the help lists the rows in the order they have here. The setters capture nothing
// and write only to the CliOptions they are handed. Ranges in the help texts are written out by
// hand and have to be changed together with the constants the setters check against.
constexpr OptionRow kTable[] = {
    {"--seed", "", Kind::kValue, "S",
     [](const std::string& value, CliOptions& o) -> base::Status {
       // The upper bound is the largest 32-bit value, so the cast loses nothing.
       o.seed = static_cast<std::uint32_t>(MCAREA_TRY(ReadDecimal(value, 0, 0xFFFFFFFFull)));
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
       // The decoded character serves only for the two checks; what is stored is the UTF-8 text as
       // given.
       o.separator = value;
       return {};
     },
     "decimal separator of S instead of the locale's (one character)", 2},
    {"--picture", "", Kind::kValue, "FILE",
     [](const std::string& value, CliOptions& o) -> base::Status {
       // The format follows from the name alone, so an unusable name is refused during parsing.
       // CheckTogether can ask for the format again later without storing it.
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
       o.threads = static_cast<int>(MCAREA_TRY(ReadDecimal(value, 1, study::kMaxThreads)));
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
       o.picture_scale = static_cast<int>(MCAREA_TRY(ReadDecimal(value, 1, kMaxPictureScale)));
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
       // The dash is tested first because it has no extension from which a format could be told.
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
       // The value is compared as text, so only these two spellings pass; 03 is refused. Without
       // the option the field stays untouched, which is how CheckTogether knows whether a density
       // was asked for.
       if (value != "3" && value != "10") return Refuse("3 or 10 checkpoints a decade");
       o.study.trace_density = value == "3" ? study::kCoarseCheckpoints : study::kDenseCheckpoints;
       return {};
     },
     "with --trace: D checkpoints a decade, 3 (1, 2, 5, as without it) or 10\n"
     "(1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8: the curve --plot draws)",
     10},
    {"--repeat", "", Kind::kValue, "R",
     [](const std::string& value, CliOptions& o) -> base::Status {
       o.study.repeat = static_cast<std::int64_t>(MCAREA_TRY(ReadDecimal(value, 1, kMaxRepeat)));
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
       // This flag and no_progress are kept apart, not folded into one setting, so that
       // CheckTogether can see that both were given, in whichever order.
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

// The rules between options.
base::Status CheckTogether(const CliOptions& o) {
  // Runs after all arguments are read, so the order of the options on the command line does not
  // matter. The first broken rule is the one reported.
  const StudyOptions& study = o.study;
  if (study.hits_in_colour && !o.picture) return Refuse("--hits-in-colour needs --picture");
  // Reading the picture's name here relies on the check above, which has already returned if there
  // is no picture.
  if (study.hits_in_colour && FormatForFile(*o.picture) == PictureFormat::kPbm) {
    return Refuse("--hits-in-colour needs a .png or .ppm picture (a .pbm has no colours)");
  }
  if (study.repeat && o.picture) return Refuse("--picture cannot be used with --repeat");
  if (study.repeat && study.trace) return Refuse("--trace cannot be used with --repeat");
  // Both would write to standard output. A trace to a named file can be combined with --stats.
  if (study.trace == "-" && o.stats) return Refuse("--trace - cannot be used with --stats");
  if (study.trace_density && !study.trace) return Refuse("--trace-density needs --trace");
  if (o.picture_scale && !o.picture) return Refuse("--picture-scale needs --picture");
  // One file for both would end as the plot alone, the picture lost without a word.
  if (o.picture && study.plot &&
      std::filesystem::path(*o.picture).lexically_normal() ==
          std::filesystem::path(*study.plot).lexically_normal()) {
    // The names are compared after normalising, so ./a.png and a.png count as one file. This works
    // on the text alone, and neither file has to exist yet.
    return Refuse("--picture and --plot name the same file");
  }
  if (o.progress && o.no_progress) {
    return Refuse("--progress and --no-progress cannot be used together");
  }
  return {};
}

// A word beginning with one '-' that is no option: a negative N, where it looks like a number.
const char* DashWord(const std::string& arg) {
  // The dollar sign starts a hexadecimal N, so -5 and -$1F both get the hint. For a lone dash
  // arg[1] is the string's terminating zero, which matches neither test. A null result means there
  // is no special message for the word.
  const bool looks_negative = (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '$';
  return looks_negative ? "a negative N must follow --" : nullptr;
}

}  // namespace

// The table lives as long as the program, so the span can be kept.
std::span<const OptionRow> Options() {
  return kTable;
}

const std::string& Usage() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::string usage = options::UsageLine<CliOptions>("mcarea-cli", kTable, "N");
  return usage;
}

const std::string& Help() {
  static const std::string help = [] {
    std::string text =
        "Estimates the area of the triangle by the Monte Carlo method, as the mcarea window "
        "does,\n"
        "and prints the estimate S exactly as the window shows it.\n"
        "\n";
    text += options::HelpEntry("N",
                               "the number of points, read as the window reads its edit box\n"
                               "(' 42', '$1F', '-0' are numbers; '42 ' is not)");
    // The plotting note is added as an entry with an empty label right after the entry for --plot.
    // The row itself remains in the table, so a build without a plotter still parses the option.
    for (const OptionRow& option : kTable) {
      text += options::HelpEntry(options::Label(option), option.help);
      if (option.name == "--plot" && !platform::HasPlotter()) {
        text += options::HelpEntry("", "(not in this build: plotting is on Linux only)");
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
  // The setters fill o during this call. What comes back are the words that belong to no setter:
  // help, version and the positional arguments.
  const options::Words words = MCAREA_TRY(options::Parse<CliOptions>(kTable, args, o, DashWord));
  o.help = words.help;
  o.version = words.version;
  // Returns before N is counted and the rules are checked, so --help works without an N and also
  // next to options that contradict each other.
  if (o.help || o.version) return o;
  const std::vector<std::string>& positional = words.positional;
  if (positional.size() != 1) {
    return Refuse(positional.empty() ? "N is missing" : "only one N may be given");
  }
  // N is kept as text and not judged here, so 42 followed by a space passes this function even
  // though it is not a number by the window's reading.
  o.n_text = positional.front();
  // Comes last because the rules compare fields that have to be final by then.
  MCAREA_TRY(CheckTogether(o));
  return o;
}

}  // namespace cli
