// Runs side by side in the vector lanes against the published generator run by run, and a series
// made of them against the one-run engine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "estimation/sampling_engine.h"
#include "estimation/sampling_kernels.h"

namespace estimation {
namespace {

struct Counted {
  std::int64_t hits = 0;
  int cells = 0;
};

// A fresh process's run with this seed, word by word from std::mt19937.
Counted PublishedRun(std::uint32_t seed, std::int32_t n) {
  std::mt19937 generator(seed);
  std::vector<bool> cells(kDotCells);
  Counted c;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint32_t column = ScaleColumn(static_cast<std::uint32_t>(generator()));
    const std::uint32_t row = ScaleRow(static_cast<std::uint32_t>(generator()));
    c.hits += IsHitCell(column, row);
    if (!cells[row * 200 + column]) ++c.cells;
    cells[row * 200 + column] = true;
  }
  return c;
}

class LaneRunsTest : public ::testing::TestWithParam<KernelKind> {
 protected:
  void SetUp() override {
    if (!KernelSupported(GetParam())) {
      GTEST_SKIP() << "this machine cannot run the " << KernelName(GetParam()) << " kernel";
    }
  }
};

// Block edges (312 points a block), a last block only partly used, seeds whose lanes cross 2^31
// and wrap past 2^32 - 1.
TEST_P(LaneRunsTest, EachLaneIsThePublishedRunOfItsSeed) {
  const SamplingKernel& kernel = SelectKernel(GetParam());
  const auto work = std::make_unique<LaneWorkspace>();
  const std::uint32_t seeds[] = {0u, 1u, 5489u, 0x7FFFFFF9u, 0xFFFFFFF6u, 2654435769u};
  const std::int32_t sizes[] = {1, 2, 3, 100, 311, 312, 313, 623, 624, 625, 1000, 20001};
  for (const std::uint32_t first : seeds) {
    for (const std::int32_t n : sizes) {
      LaneCounts with_cells{}, without{};
      kernel.sample_lanes(first, n, *work, with_cells, true);
      kernel.sample_lanes(first, n, *work, without, false);
      for (int l = 0; l < kernel.lanes; ++l) {
        const std::uint32_t seed = first + static_cast<std::uint32_t>(l);
        const Counted want = PublishedRun(seed, n);
        const std::string where = "seed " + std::to_string(seed) + ", N " + std::to_string(n);
        EXPECT_EQ(with_cells.hits[l], want.hits) << where;
        EXPECT_EQ(with_cells.cells_hit[l], want.cells) << where;
        EXPECT_EQ(without.hits[l], want.hits) << where << ", cells not counted";
      }
    }
  }
}

// A series against the one-run engine, through both ways of making it: side by side, and run by
// run for few long runs; every run once, in batches of consecutive runs.
TEST_P(LaneRunsTest, SeriesGivesEveryRunOfTheOneRunEngine) {
  struct SeriesCase {
    std::uint32_t first_seed;
    std::int64_t count;
    std::int32_t n;
    int threads;
  };
  const SeriesCase cases[] = {
      {1, 1, 100, 1},    {0xFFFFFFF0u, 37, 313, 1},
      {7, 200, 624, 3},  {99, 3, 5000, 4},
      {5, 20, 30001, 2}, {3, 5, 0, 2},
      {3, 40, -3, 3},    {11, 65, 1, 1},
  };
  EngineOptions options;
  options.kernel = GetParam();
  for (const SeriesCase& c : cases) {
    options.threads = c.threads;
    const std::string where = "series from " + std::to_string(c.first_seed) + ", " +
                              std::to_string(c.count) + " runs of " + std::to_string(c.n);
    std::vector<SeededRunDone> got(static_cast<std::size_t>(c.count));
    std::vector<int> times_given(static_cast<std::size_t>(c.count), 0);
    std::mutex mutex;
    SampleSeededRunBatches(c.first_seed, c.count, c.n, options, SeriesOptions{},
                           [&](int worker, std::span<const SeededRunDone> runs) {
                             std::lock_guard lock(mutex);
                             ASSERT_LT(worker, SeriesThreads(options)) << where;
                             for (std::size_t k = 0; k < runs.size(); ++k) {
                               ASSERT_EQ(runs[k].index, runs[0].index + std::int64_t(k)) << where;
                               const auto i = static_cast<std::size_t>(runs[k].index);
                               got[i] = runs[k];
                               ++times_given[i];
                             }
                           });
    for (std::int64_t i = 0; i < c.count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const auto seed = static_cast<std::uint32_t>(c.first_seed + static_cast<std::uint32_t>(i));
      DotField dots;
      EngineOptions one;
      one.threads = 1;
      const SeededRunResult want = SampleSeededRun(seed, c.n, dots, one);
      ASSERT_EQ(times_given[k], 1) << where << ", run " << i;
      EXPECT_EQ(got[k].seed, seed) << where;
      EXPECT_EQ(got[k].hits, want.hits) << where << ", seed " << seed;
      EXPECT_EQ(got[k].cells_hit, static_cast<int>(dots.Count())) << where << ", seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, LaneRunsTest,
                         ::testing::Values(KernelKind::kPortable, KernelKind::kAvx2,
                                           KernelKind::kAvx512, KernelKind::kWasmSimd,
                                           KernelKind::kNeon),
                         [](const auto& info) { return std::string(KernelName(info.param)); });

// A failure in the caller's hands stops the series: raised once, and no batch is given after it.
TEST(LaneRuns, FailureOfTheCallerEndsTheSeries) {
  EngineOptions options;
  options.threads = 4;
  std::mutex mutex;
  int batches_after = 0;
  bool thrown = false;
  EXPECT_THROW(SampleSeededRunBatches(1, 1000000, 10, options, SeriesOptions{},
                                      [&](int, std::span<const SeededRunDone>) {
                                        std::lock_guard lock(mutex);
                                        if (thrown) ++batches_after;
                                        if (!thrown) {
                                          thrown = true;
                                          throw std::runtime_error("disk full");
                                        }
                                      }),
               std::runtime_error);
  // Workers already past their check finish the batch in hand; thousands of batches are left.
  EXPECT_LT(batches_after, 100);
}

// A stop flag ends a series of long runs side by side inside its groups: the workers return
// after a small part of one group's points, and hand on no run they did not finish.
TEST(LaneRuns, StopFlagEndsLongRunsPartWay) {
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> points{0};
  EngineOptions options;
  options.threads = 2;
  options.stop = &stop;
  options.points_done = &points;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
  });
  int batches = 0;
  SampleSeededRunBatches(1, 1000, std::numeric_limits<std::int32_t>::max(), options,
                         SeriesOptions{}, [&](int, std::span<const SeededRunDone>) { ++batches; });
  stopper.join();
  EXPECT_EQ(batches, 0);
  // One group alone is at least 4 * (2^31 - 1) points.
  EXPECT_GT(points.load(), 0);
  EXPECT_LT(points.load(), std::int64_t{1} << 32);
}

}  // namespace
}  // namespace estimation
