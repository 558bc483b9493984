#include "study/summaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "estimation/block_ranges.h"

namespace study {
namespace {

// The contract's thread limit is the one the engine keeps to.
static_assert(kMaxThreads == estimation::BlockRanges::kMaxWorkers);

struct DeviationCase {
  std::int64_t M, n;
  double exact;  // 2M/n - 0.9999 as a decimal literal: the nearest double of the exact value
};

// The deviation is the exact difference rounded once, where subtracting the rounded S and 0.9999
// leaves noise in the last digits (-0.0003420000000000645, 9.999999999998899e-05).
TEST(Deviation, IsTheExactDifferenceRoundedOnce) {
  const DeviationCase cases[] = {
      {499779, 1000000, -0.000342},
      {1, 2, 0.0001},
      {1, 1, 1.0001},
      {3, 5, 0.2001},
      {22, 50, -0.1199},
      {48, 100, -0.0399},
      {0, 7, -0.9999},
      {1073741823, 2147483647, 9.999953433871248e-05},
  };
  for (const DeviationCase& c : cases) {
    EXPECT_EQ(Deviation(c.M, c.n), c.exact) << c.M << " of " << c.n;
    EXPECT_EQ(Summarize(c.M, c.n).deviation, c.exact) << c.M << " of " << c.n;
  }
}

TEST(ExpectedStandardDeviation, IsTheSpreadOfTheCountingRule) {
  const double p = 9999.0 / 20000.0;
  for (const std::int64_t n : {1, 10000, 1000000, 2147483647}) {
    const double wanted = 2 * std::sqrt(p * (1 - p) / static_cast<double>(n));
    EXPECT_NEAR(ExpectedStandardDeviation(n), wanted, 1e-15 * wanted) << n;
  }
  EXPECT_EQ(SummarizeRuns({5000, 5100}, 10000).expected_sd, ExpectedStandardDeviation(10000));
}

TEST(CheckpointSeries, ThreeOrTenPerDecadeBelowNThenN) {
  using Points = std::vector<std::int64_t>;
  EXPECT_EQ(CheckpointSeries(0), Points{});
  EXPECT_EQ(CheckpointSeries(1), Points{1});
  EXPECT_EQ(CheckpointSeries(100), (Points{1, 2, 5, 10, 20, 50, 100}));
  EXPECT_EQ(CheckpointSeries(0, kDenseCheckpoints), Points{});
  EXPECT_EQ(CheckpointSeries(1, kDenseCheckpoints), Points{1});
  EXPECT_EQ(CheckpointSeries(1001, kDenseCheckpoints),
            (Points{1,  2,  3,   4,   5,   6,   8,   10,  12,  16,  20,  25,  31,   40,  50,
                    63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1001}));
  // The dense series holds the coarse one, so one request serves a plot and a trace together.
  const Points coarse = CheckpointSeries(2147483647);
  const Points dense = CheckpointSeries(2147483647, kDenseCheckpoints);
  EXPECT_TRUE(std::includes(dense.begin(), dense.end(), coarse.begin(), coarse.end()));
  EXPECT_TRUE(std::is_sorted(dense.begin(), dense.end()));
  EXPECT_EQ(dense.size(), 7 + 8 * 10 + 5);  // 1 ... 8, then ten per decade, 1e9 ... 2e9, then N
}

}  // namespace
}  // namespace study
