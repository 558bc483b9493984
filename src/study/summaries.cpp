#include "study/summaries.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace study {

namespace {
// The two-sided 95% quantile of the standard normal distribution.
constexpr double kZ95 = 1.959963984540054;
}  // namespace

EstimateSummary Summarize(std::int64_t M, std::int64_t n) {
  EstimateSummary r;
  const double count = static_cast<double>(n);
  const double p = static_cast<double>(M) / count;
  r.s = EstimateValue(M, n);
  r.standard_error = 2.0 * std::sqrt(p * (1.0 - p) / count);
  const double z2 = kZ95 * kZ95;
  const double centre = (p + z2 / (2 * count)) / (1 + z2 / count);
  const double half =
      kZ95 / (1 + z2 / count) * std::sqrt(p * (1 - p) / count + z2 / (4 * count * count));
  // The interval always holds p; rounding could put an end a hair past it (at p = 0 or 1).
  r.ci95_low = 2 * std::clamp(centre - half, 0.0, p);
  r.ci95_high = 2 * std::clamp(centre + half, p, 1.0);
  r.deviation = Deviation(M, n);
  return r;
}

double EstimateValue(std::int64_t M, std::int64_t n) {
  return static_cast<double>(2 * M) / static_cast<double>(n);
}

double Deviation(std::int64_t M, std::int64_t n) {
  // (20000 M - 9999 n) / (10000 n): both integers lie below 2^53 for n < 2^31, so they are
  // exact doubles, and their one division is correctly rounded.
  const std::int64_t numerator = kCells * M - kHitCells * n;
  constexpr std::int64_t kHalfCells = kCells / 2;  // 10000: the cells are an even number
  static_assert(kHalfCells * 2 == kCells);
  return static_cast<double>(numerator) / static_cast<double>(kHalfCells * n);
}

double ExpectedStandardDeviation(std::int64_t n) {
  // 4 p (1 - p) = 4 * 9999 * 10001 / 20000^2 = 99999999 / 10^8.
  return std::sqrt(99999999.0 / 1e8 / static_cast<double>(n));
}

std::vector<std::int64_t> CheckpointSeries(std::int64_t N, int per_decade) {
  // Hundredths of each power of ten.
  static constexpr std::int64_t kCoarse[] = {100, 200, 500};
  static constexpr std::int64_t kDense[] = {100, 125, 160, 200, 250, 315, 400, 500, 630, 800};
  const std::span<const std::int64_t> steps =
      per_decade == kDenseCheckpoints ? std::span<const std::int64_t>(kDense) : kCoarse;
  std::vector<std::int64_t> points;
  for (std::int64_t decade = 1; decade < N; decade *= 10) {
    for (const std::int64_t step : steps) {
      const std::int64_t point = decade * step / 100;
      if (point < N && (points.empty() || point > points.back())) points.push_back(point);
    }
  }
  if (N >= 1) points.push_back(N);
  return points;
}

RepeatSummary SummarizeRuns(const std::vector<std::int32_t>& hits, std::int64_t n) {
  RepeatSummary r;
  r.runs = static_cast<std::int64_t>(hits.size());
  if (hits.empty()) return r;
  double sum = 0;
  std::int64_t covered = 0;
  r.minimum = r.maximum = EstimateValue(hits.front(), n);
  // The runs share n, so whether an interval covers the expected value depends on M alone, and
  // a series meets the same M again and again: each M's answer is kept (a small table by M).
  struct Coverage {
    std::int64_t m = -1;
    bool covers = false;
  };
  constexpr std::size_t kSlots = 4096;
  std::vector<Coverage> known(kSlots);
  for (const std::int32_t M : hits) {
    const double s = EstimateValue(M, n);
    sum += s;
    r.minimum = std::min(r.minimum, s);
    r.maximum = std::max(r.maximum, s);
    Coverage& slot = known[static_cast<std::uint32_t>(M) % kSlots];
    if (slot.m != M) {
      const EstimateSummary one = Summarize(M, n);
      slot = {M, one.ci95_low <= kExpectedEstimate && kExpectedEstimate <= one.ci95_high};
    }
    covered += slot.covers;
  }
  r.mean = sum / static_cast<double>(r.runs);
  if (r.runs > 1) {
    double squares = 0;
    for (const std::int32_t M : hits) {
      const double d = EstimateValue(M, n) - r.mean;
      squares += d * d;
    }
    r.standard_deviation = std::sqrt(squares / static_cast<double>(r.runs - 1));
  }
  r.expected_sd = ExpectedStandardDeviation(n);
  r.coverage = static_cast<double>(covered) / static_cast<double>(r.runs);
  return r;
}

}  // namespace study
