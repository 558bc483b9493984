/*
 * Turns the command line into an Options and refuses combinations that make no sense together. One
 * table drives both sides: options::Parse runs the row's function to store a value, and the usage
 * line and help text are built from the same rows. ParseOptions then takes the two file names,
 * derives the output format from the second and lets CheckTogether judge the whole, which
 * therefore has to come last.
 */
#include "plot/plot_options.h"

#include <algorithm>
#include <cctype>

namespace plot {

// The literals are joined by the compiler, so MCAREA_VERSION must be defined as a string literal.
const char* const kVersion = "mcarea-plot (mcarea) " MCAREA_VERSION;

namespace {

using Kind = OptionRow::Kind;
using options::ReadDecimal;
using options::Refuse;

// Needed beside the limits of each option, because 4000 units at scale 8 would make 32000 pixels.
constexpr int kLargestPng = 10000;  // pixels a side

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, which bytes above 127 would be where
  // char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only text is lowered, so tail must be given in lower case: "A.PNG" ends with ".png". The strict
// comparison demands something before the extension, so a file called just ".png" does not match.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && Lower(text.substr(text.size() - tail.size())) == tail;
}

// For rows with nothing to store; ParseOptions gets help and version from the words that
// options::Parse returns.
base::Status NoValue(const std::string&, Options&) {
  return {};
}

constexpr OptionRow kTable[] = {
    {"--histogram", "", Kind::kFlag, "",
     [](const std::string&, Options& o) -> base::Status {
       o.histogram = true;
       return {};
     },
     "draw the histogram of estimates instead of a run's convergence", 1},
    {"--title", "", Kind::kValue, "TEXT",
     [](const std::string& value, Options& o) -> base::Status {
       o.title = value;
       return {};
     },
     "the plot's title, shown as plain text", 2},
    {"--size", "", Kind::kValue, "WxH",
     [](const std::string& value, Options& o) -> base::Status {
       const std::string_view text = value;
       const std::size_t x = text.find('x');
       if (x == std::string_view::npos) return Refuse("not a size WxH");
       // For "1280x720" the parts are "1280" and "720". They are read separately so that the
       // message can say which side is wrong.
       const auto w = ReadDecimal(text.substr(0, x), kSmallestSide, kLargestSide);
       if (!w) return Refuse("width: " + w.Failure().message);
       const auto h = ReadDecimal(text.substr(x + 1), kSmallestSide, kLargestSide);
       if (!h) return Refuse("height: " + h.Failure().message);
       // Nothing is stored until both sides have passed, and their limits make the casts to int
       // exact.
       o.size = QSize(static_cast<int>(*w), static_cast<int>(*h));
       return {};
     },
     "the plot's size in units, W and H from 200 to 4000 each; default\n"
     "960x540",
     3},
    {"--scale", "", Kind::kValue, "K",
     [](const std::string& value, Options& o) -> base::Status {
       o.scale = static_cast<int>(MCAREA_TRY(ReadDecimal(value, 1, kLargestScale)));
       return {};
     },
     "a PNG's pixels per unit (1 ... 8); default 2", 4},
    {"--points", "", Kind::kValue, "N",
     [](const std::string& value, Options& o) -> base::Status {
       // The upper limit is the largest int32, the same one the readers of plot_data.cpp set for a
       // run's N.
       o.points = static_cast<std::int64_t>(MCAREA_TRY(ReadDecimal(value, 1, 2147483647)));
       return {};
     },
     "with --histogram: the points of each run (1 ... 2147483647), for the\n"
     "normal curve of the true p where INPUT does not say it",
     5},
    {"--", "", Kind::kEndOfOptions, "", NoValue,
     "end of options (so that an INPUT or OUTPUT beginning with - can follow)", 6},
    {"--help", "-h", Kind::kHelp, "", NoValue, "show this text (wins over every other argument)",
     0},
    {"--version", "-V", Kind::kVersion, "", NoValue, "show the version", 0},
};

// The rules between options and files.
base::Status CheckTogether(const Options& o) {
  // Relies on png being set from the output's name already, so what remains must be an SVG.
  if (!o.png && !EndsWith(o.output, ".svg")) {
    return Refuse("OUTPUT " + o.output + " does not end in .svg or .png");
  }
  if (o.points && !o.histogram) return Refuse("--points needs --histogram");
  if (o.scale && !o.png) return Refuse("--scale is for a PNG; an SVG is drawn at any scale");
  // Uses the defaults where an option is absent. A side of 4000 at the default scale 2 gives 8000
  // and passes; at scale 3 it gives 12000 and is refused. The product is at most 32000, far inside
  // an int.
  const int largest = std::max(o.Size().width(), o.Size().height()) * o.Scale();
  if (o.png && largest > kLargestPng) {
    return Refuse("--size and --scale make a PNG " + std::to_string(largest) +
                  " pixels wide or high; at most " + std::to_string(kLargestPng));
  }
  return {};
}

}  // namespace

std::span<const OptionRow> OptionTable() {
  // The span points at a constant array with static storage, so it stays valid throughout the
  // program.
  return kTable;
}

const std::string& Usage() {
  // Built on the first call and kept, so the returned reference remains valid; Help does the same.
  static const std::string usage =
      options::UsageLine<Options>("mcarea-plot", kTable, "INPUT OUTPUT");
  return usage;
}

const std::string& Help() {
  static const std::string help = [] {
    std::string text =
        "Draws a run's convergence from its trace, or the histogram of repeated runs' "
        "estimates,\n"
        "as an SVG or PNG file.\n"
        "\n";
    text += options::HelpEntry("INPUT",
                               "a trace of mcarea-cli --trace (.csv or .jsonl), or with\n"
                               "--histogram the estimates of mcarea-cli --repeat (one per\n"
                               "line, or its --json lines); - for standard input");
    text += options::HelpEntry("OUTPUT", "the plot, .svg or .png");
    text += options::HelpEntries<Options>(kTable);
    text +=
        "\n"
        "W, H, K and N are decimal numbers without a sign or leading zeros. Each option may be "
        "given\n"
        "once; a value follows as the next argument or after '=' (--size=1280x720).\n"
        "\n"
        "Exit status: 0 the plot was written, 1 the input could not be read or the plot not "
        "drawn\n"
        "or written (the message is on standard error), 2 the command line is wrong.\n";
    return text;
  }();
  return help;
}

base::Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Options o;
  const options::Words words = MCAREA_TRY(options::Parse<Options>(kTable, args, o));
  o.help = words.help;
  o.version = words.version;
  // Returned before the files are counted, so that --help works alone. input and output are then
  // empty, and callers must look at help and version first.
  if (o.help || o.version) return o;
  const std::vector<std::string>& files = words.positional;
  if (files.size() != 2) {
    return Refuse(files.size() < 2 ? "INPUT and OUTPUT are both needed"
                                   : "one INPUT and one OUTPUT only, not " +
                                         std::to_string(files.size()) + " files");
  }
  o.input = files[0];
  o.output = files[1];
  // Has to precede CheckTogether, which reads it to judge both the extension and --scale.
  o.png = EndsWith(o.output, ".png");
  MCAREA_TRY(CheckTogether(o));
  return o;
}

}  // namespace plot
