#pragma once

#include <cstdint>
#include <vector>

namespace study {

// The expected value of S: 9999 of the 20000 cells a point can fall in are hit cells.
inline constexpr double kExpectedEstimate = 0.9999;

// What a run of n points with M hits says about the estimate: S = 2M/n (rounded once, as a
// double), its standard error, the 95% Wilson score interval for M/n scaled by two, and S's
// distance from the expected value.
struct EstimateSummary {
  double s = 0;
  double standard_error = 0;
  double ci95_low = 0;
  double ci95_high = 0;
  double deviation = 0;
};
EstimateSummary Summarize(std::int64_t M, std::int64_t n);  // n >= 1

// The checkpoints of a run of N points: 1, 2, 5, 10, 20, 50, ... below N, then N itself.
std::vector<std::int64_t> CheckpointSeries(std::int64_t N);

// The spread of repeated runs' estimates, and the share of runs whose interval holds the
// expected value.
struct RepeatSummary {
  std::int64_t runs = 0;
  double mean = 0;
  double standard_deviation = 0;  // with n - 1; 0 for a single run
  double minimum = 0;
  double maximum = 0;
  double coverage = 0;
};
// Two passes over the estimates in seed order, so the figures do not depend on the workers.
RepeatSummary SummarizeRuns(const std::vector<std::int32_t>& hits, std::int64_t n);

}  // namespace study
