#pragma once

#include <cstdint>
#include <vector>

#include "study/facts.h"

namespace study {

// What a run of n points with M hits says about the estimate: S = 2M/n (rounded once, as a
// double), its standard error, the 95% Wilson score interval for M/n scaled by two, and S's
// distance from the expected value (Deviation).
struct EstimateSummary {
  double s = 0;
  double standard_error = 0;
  double ci95_low = 0;
  double ci95_high = 0;
  double deviation = 0;
};
EstimateSummary Summarize(std::int64_t M, std::int64_t n);  // n >= 1
// 2M/n as a double, Summarize's s alone.
double EstimateValue(std::int64_t M, std::int64_t n);

// 2M/n - 0.9999 exactly, rounded once to the nearest double: -0.000342, not the
// -0.0003420000000000645 that subtracting two rounded doubles gives. n >= 1.
double Deviation(std::int64_t M, std::int64_t n);

// The spread of S over runs of n points that the counting rule implies: 2 sqrt(p (1 - p) / n)
// with p = 9999/20000, the share of hit cells. n >= 1.
double ExpectedStandardDeviation(std::int64_t n);

// The checkpoints of a run of N points: the series below N, then N itself. Three per decade
// are 1, 2, 5, 10, 20, 50, ...; ten per decade are 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3 and 8
// times each power of ten (rounded down to whole points, each point once), which hold the three.
inline constexpr int kCoarseCheckpoints = 3;
inline constexpr int kDenseCheckpoints = 10;
std::vector<std::int64_t> CheckpointSeries(std::int64_t N, int per_decade = kCoarseCheckpoints);

// The spread of repeated runs' estimates, and the share of runs whose interval holds the
// expected value.
struct RepeatSummary {
  std::int64_t runs = 0;
  double mean = 0;
  double standard_deviation = 0;  // with n - 1; 0 for a single run
  double expected_sd = 0;         // ExpectedStandardDeviation(n), for comparison
  double minimum = 0;
  double maximum = 0;
  double coverage = 0;
};
// Two passes over the estimates in seed order, so the figures do not depend on the workers.
RepeatSummary SummarizeRuns(const std::vector<std::int32_t>& hits, std::int64_t n);

}  // namespace study
