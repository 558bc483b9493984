#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace plot {

// The class of the errors below: the input is not what the plot reads.
inline constexpr const char* kInputError = "PlotInputError";

// One checkpoint of a run's trace.
struct TracePoint {
  double n = 0;
  double s = 0;
  double low = 0;
  double high = 0;
  // |S - 0.9999|, exact from M and n where the row gives M.
  double distance = 0;
};

// A line of an input: its number (from 1, empty lines counted) and its text without its line end
// ("\n" or "\r\n"), valid until the next line is asked for.
struct Line {
  std::size_t number = 0;
  std::string_view text;
};

// The lines of an input one at a time, so that a long input need not be held whole.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line that is not empty; none at the end of the input.
  virtual std::optional<Line> Next() = 0;
};

// The lines of a text held in memory.
class TextLines : public LineSource {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  std::optional<Line> Next() override;

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
};

// Reads a trace as mcarea-cli --trace writes it, CSV with its header or JSON Lines (a run's
// --json report after the rows, as --json --trace - writes it, is passed over), in the order of
// n. Of rows closer in n than a plot can tell apart only the few that shape the curve are kept,
// as they are read: the memory a trace takes has a bound, however many rows it has. Any other input
// is refused with the line and the reason, naming the option that reads it where it is another
// output of mcarea-cli.
base::Result<std::vector<TracePoint>> ReadTrace(LineSource& lines);
base::Result<std::vector<TracePoint>> ReadTrace(const std::string& text);

// The estimates of repeated runs and, where every run says it, their common N.
struct Estimates {
  std::vector<double> values;
  std::optional<std::int64_t> points;
};

// The most estimates a histogram reads: 64 MiB of them, eight series of mcarea-cli's longest.
inline constexpr std::size_t kMostEstimates = 8000000;

// Reads estimates: one number per line as mcarea-cli --repeat prints them (a comma may stand for
// the decimal point; the --stats lines after them are passed over), or the JSON Lines of
// --repeat --json or --json, whose S_value it takes and whose summary line it passes over; at
// most kMostEstimates of them, so that their memory has a bound.
base::Result<Estimates> ReadEstimates(LineSource& lines);
base::Result<Estimates> ReadEstimates(const std::string& text);

// The histogram of values in counts: bins of equal width from the lowest value to the highest.
// With the points of a run known, each bin holds the same number of the estimates 2M/N can take,
// so that no bin is favoured by the grid of possible values. Any finite values give finite bins:
// the width has a floor, and the arithmetic never leaves the range of a double.
struct Histogram {
  double low = 0;
  double width = 0;
  std::vector<std::int64_t> counts;
};
Histogram MakeHistogram(const std::vector<double>& values,
                        std::optional<std::int64_t> points = std::nullopt);

// The mean and the sample standard deviation of values (0 for a single value), without
// overflow for any finite values.
struct Spread {
  double mean = 0;
  double sd = 0;
};
Spread SpreadOf(const std::vector<double>& values);

}  // namespace plot
