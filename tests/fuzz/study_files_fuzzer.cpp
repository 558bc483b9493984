// The study files: any text given to mcarea-plot as a trace or as estimates is read or refused
// with a reason, and a histogram of what it read has the area 1; and the trace mcarea-cli writes
// for any checkpoints, in either format, reads back to the same n, S and interval.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/trace.h"
#include "plot/plot_data.h"
#include "study/summaries.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "study files: %s\n", what);
  std::abort();
}

void ReadAnyText(const std::string& text) {
  const auto trace = plot::ReadTrace(text);
  if (trace.Ok() && trace->empty()) Fail("a trace read without rows");
  const auto estimates = plot::ReadEstimates(text);
  if (estimates.Ok() && estimates->empty()) Fail("estimates read without values");
  if (!estimates) return;
  const std::vector<double>& values = *estimates;
  const plot::Histogram h = plot::MakeHistogram(values);
  double area = 0;
  for (const double d : h.density) area += d * h.width;
  if (!(h.width > 0) || std::fabs(area - 1) > 1e-9) Fail("the histogram's area is not 1");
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
    const auto read_back = plot::ReadTrace(cli::TraceText(points, format));
    if (!read_back || read_back->size() != points.size()) Fail("the trace does not read back");
    const std::vector<plot::TracePoint>& read = *read_back;
    for (std::size_t k = 0; k < read.size(); ++k) {
      const study::EstimateSummary e = study::Summarize(points[k].hits, points[k].n);
      if (read[k].n != static_cast<double>(points[k].n) || read[k].s != e.s ||
          read[k].low != e.ci95_low || read[k].high != e.ci95_high) {
        Fail("a trace row reads back different");
      }
      if (!(0 <= e.ci95_low && e.ci95_low <= e.s && e.s <= e.ci95_high && e.ci95_high <= 2)) {
        Fail("S outside its interval");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadAnyText(std::string(reinterpret_cast<const char*>(data), size));
  RoundTrip(data, size);
  return 0;
}
