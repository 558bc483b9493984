// The study files: any text given to mcarea-plot as a trace or as estimates is read or refused
// with a reason, and the histogram of what it read, or of any finite doubles, holds every value
// in finite bins under round, finite ticks, and a line through them is cut to the plot; and the
// trace mcarea-cli writes for any checkpoints, in either format, reads back to the same n, S and
// interval (of the rows a plot can tell apart).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/trace.h"
#include "plot/clip.h"
#include "plot/plot_data.h"
#include "plot/ticks.h"
#include "study/summaries.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "study files: %s\n", what);
  std::abort();
}

// The histogram of any finite values holds every value in finite bins, and the axis over them
// has finite round ticks, each placed on it.
void CheckHistogram(const std::vector<double>& values, std::optional<std::int64_t> points) {
  const plot::Histogram h = plot::MakeHistogram(values, points);
  std::int64_t total = 0;
  for (const std::int64_t c : h.counts) total += c;
  if (total != static_cast<std::int64_t>(values.size())) Fail("a value outside the histogram");
  if (!std::isfinite(h.low) || !std::isfinite(h.width) || !(h.width > 0)) {
    Fail("the histogram's bins are not finite");
  }
  const plot::Spread spread = plot::SpreadOf(values);
  if (!std::isfinite(spread.mean) || !std::isfinite(spread.sd)) Fail("the spread is not finite");
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const plot::Axis axis = plot::LinearAxis(*low, *high, 8);
  if (axis.ticks.empty() || !(axis.low <= *low) || !(axis.high >= *high)) Fail("an axis too short");
  for (const plot::Tick& tick : axis.ticks) {
    const double at = axis.Place(tick.value);
    if (!std::isfinite(tick.value) || !(at >= 0 && at <= 1)) Fail("a tick off its axis");
  }
}

void ReadAnyText(const std::string& text) {
  const auto trace = plot::ReadTrace(text);
  if (trace ? trace->empty() : trace.Failure().message.empty()) {
    Fail("a trace neither read nor refused with a reason");
  }
  const auto estimates = plot::ReadEstimates(text);
  if (estimates ? estimates->values.empty() : estimates.Failure().message.empty()) {
    Fail("estimates neither read nor refused with a reason");
  }
  if (!estimates) return;
  for (const double v : estimates->values) {
    if (!std::isfinite(v)) Fail("a value read that is not finite");
  }
  CheckHistogram(estimates->values, estimates->points);
}

// The bytes as the bits of doubles, the finite ones written one per line: they read back to the
// same values, and their histogram and axis stay finite, however extreme.
void ExtremeValues(const std::uint8_t* data, std::size_t size) {
  std::vector<double> values;
  std::string text;
  for (std::size_t i = 0; i + sizeof(double) <= size && values.size() < 64; i += sizeof(double)) {
    double v = 0;
    std::memcpy(&v, data + i, sizeof v);
    if (!std::isfinite(v)) continue;
    values.push_back(v);
    char line[64];
    std::snprintf(line, sizeof line, "%.17g\n", v);
    text += line;
  }
  if (values.empty()) return;
  const auto read = plot::ReadEstimates(text);
  if (!read || read->values != values) Fail("extreme values do not read back");
  CheckHistogram(values, std::nullopt);

  // The same values as the corners of a line: what is left of it lies in the plot.
  std::vector<plot::Point> line;
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) line.push_back({values[i], values[i + 1]});
  for (const std::vector<plot::Point>& part : plot::ClipToUnitSquare(line)) {
    for (const plot::Point& p : part) {
      if (!(p.x >= -1e-9 && p.x <= 1 + 1e-9 && p.y >= -1e-9 && p.y <= 1 + 1e-9)) {
        Fail("a line's part outside the plot");
      }
    }
  }
}

// Checkpoints from the bytes: each pair of bytes one more step of n and the hits among them.
void RoundTrip(const std::uint8_t* data, std::size_t size) {
  std::vector<study::Checkpoint> points;
  std::int64_t n = 0, m = 0;
  for (std::size_t i = 0; i + 1 < size && points.size() < 40; i += 2) {
    const std::int64_t step = 1 + data[i] * (std::int64_t{1} << (data[i + 1] % 24));
    if (n + step > 2147483647) break;
    m += (data[i + 1] * step) / 255;
    n += step;
    points.push_back({n, m});
  }
  if (points.empty()) return;
  for (const cli::TraceFormat format : {cli::TraceFormat::kCsv, cli::TraceFormat::kJsonLines}) {
    const auto trace = plot::ReadTrace(cli::TraceText(points, format));
    if (!trace || trace->empty() || trace->size() > points.size()) {
      Fail("the trace does not read back");
    }
    // Rows closer in n than a plot can tell apart may be left out as they are read, but each row
    // kept is one written, unchanged and in order, and the first and the last are kept.
    const std::vector<plot::TracePoint>& read = *trace;
    std::size_t k = 0;
    for (const plot::TracePoint& row : read) {
      while (k < points.size() && static_cast<double>(points[k].n) != row.n) ++k;
      if (k == points.size()) Fail("a trace row read that was not written, or out of order");
      const study::EstimateSummary e = study::Summarize(points[k].hits, points[k].n);
      if (row.s != e.s || row.low != e.ci95_low || row.high != e.ci95_high) {
        Fail("a trace row reads back different");
      }
      if (!(0 <= e.ci95_low && e.ci95_low <= e.s && e.s <= e.ci95_high && e.ci95_high <= 2)) {
        Fail("S outside its interval");
      }
      ++k;
    }
    if (read.front().n != static_cast<double>(points.front().n) ||
        read.back().n != static_cast<double>(points.back().n)) {
      Fail("the trace's first or last row left out");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadAnyText(std::string(reinterpret_cast<const char*>(data), size));
  RoundTrip(data, size);
  ExtremeValues(data, size);
  return 0;
}
