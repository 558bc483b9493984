#pragma once

#include <QtCore/QSize>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace plot {

inline constexpr const char* kUsage =
    "usage: mcarea-plot [--histogram] [--title TEXT] [--size WxH] [--scale K] [--points N]\n"
    "                   INPUT OUTPUT\n"
    "  INPUT         a trace of mcarea-cli --trace (.csv or .jsonl), or with --histogram the\n"
    "                estimates of mcarea-cli --repeat (one per line, or its --json lines);\n"
    "                - for standard input\n"
    "  OUTPUT        the plot, .svg or .png\n"
    "  --histogram   draw the histogram of estimates instead of a run's convergence\n"
    "  --title TEXT  the plot's title\n"
    "  --size WxH    the plot's size in units (200 ... 4000 each; default 960x540)\n"
    "  --scale K     a PNG's pixels per unit (1 ... 8; default 2)\n"
    "  --points N    with --histogram: the points of each run (1 ... 2147483647), for the\n"
    "                normal curve of the true p where INPUT does not say it\n";

// The class of the errors below: the command line is wrong.
inline constexpr const char* kUsageError = "UsageError";

struct Options {
  bool help = false;
  bool histogram = false;
  std::optional<std::string> title;
  QSize size{960, 540};
  int scale = 2;
  std::optional<std::int64_t> points;
  std::string input;
  std::string output;
  bool png = false;  // else SVG, by OUTPUT's extension
};

// Reads the command line: each option at most once, its value as the next argument or after
// "=". A wrong command line gives the reason.
[[nodiscard]] base::Result<Options> ParseOptions(const std::vector<std::string>& args);

}  // namespace plot
