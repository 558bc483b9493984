// The engine's checkpoints and its seeded runs against the plain loop: the hits among the first
// n points of a run are the hits of a run of n points with the same start, and a seeded run is
// the run a fresh process makes with that seed, whatever the slices and threads; a progress
// counter ends at the points sampled.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"

namespace estimation {
namespace {

struct Plain {
  std::int32_t M = 0;
  DotField dots;
};

// The loop over n points from a fresh generator seeded with seed, after `skip` draws.
Plain PlainRun(std::uint32_t seed, std::int32_t n, int skip = 0) {
  ResetRandomSource();
  RandSeed = seed;
  for (int i = 0; i < skip; ++i) genrand_MT19937();
  std::int32_t N = n, I = 0;
  double X = 0, Y = 0;
  Plain plain;
  RunVariables v{N, plain.M, I, X, Y};
  SampleReference(v, plain.dots);
  return plain;
}

EngineOptions Split(KernelKind kernel, int threads, std::int64_t min_slice_points) {
  EngineOptions options;
  options.kernel = kernel;
  options.threads = threads;
  options.min_slice_points = min_slice_points;
  return options;
}

class CheckpointTest : public ::testing::TestWithParam<KernelKind> {
 protected:
  void SetUp() override {
    if (!KernelSupported(GetParam())) GTEST_SKIP() << KernelName(GetParam()) << " not here";
  }
  void TearDown() override { ResetRandomSource(); }
};

// Checkpoints at block edges, straddling points, slice edges and the last point; starts at a
// fresh seed and in the middle of a block.
TEST_P(CheckpointTest, HitsAtEveryCheckpointAreThoseOfTheShorterRun) {
  const std::int32_t n = 250007;
  const std::vector<std::int64_t> points = {1,    2,     5,     311,   312,    313,    624,
                                            9999, 10000, 10001, 62401, 200000, 250006, n};
  for (const int skip : {0, 333}) {
    for (const int threads : {1, 3, 7}) {
      for (const std::int64_t min_slice : {std::int64_t{100}, std::int64_t{1} << 22}) {
        const std::string where = "skip " + std::to_string(skip) + ", " + std::to_string(threads) +
                                  " threads, slices of " + std::to_string(min_slice);
        // The untraced engine's run, with everything it leaves.
        PlainRun(42, 0, skip);
        std::int32_t N = n, M = 0, I = 0;
        double X = 0, Y = 0;
        RunVariables v{N, M, I, X, Y};
        DotField untraced;
        SamplePoints(v, untraced, Split(GetParam(), threads, min_slice));
        const std::vector<std::uint32_t> words(mt, mt + kStateWords);
        const std::int32_t index = mti, untraced_i = I;
        const double untraced_x = X, untraced_y = Y;

        const Plain whole = PlainRun(42, n, skip);
        PlainRun(42, 0, skip);  // the same start for the engine
        M = 0;
        DotField dots;
        std::vector<std::int64_t> hits(points.size(), -1);
        // With a progress counter too, which ends at the points sampled.
        std::atomic<std::int64_t> done{0};
        EngineOptions options = Split(GetParam(), threads, min_slice);
        options.points_done = &done;
        SamplePoints(v, dots, options, {points, hits});
        EXPECT_EQ(done, n) << where;
        EXPECT_EQ(M, whole.M) << where;
        EXPECT_TRUE(dots == whole.dots) << where;
        // The trace changes nothing else about the run.
        EXPECT_TRUE(dots == untraced) << where;
        EXPECT_TRUE(std::equal(words.begin(), words.end(), mt) && mti == index) << where;
        EXPECT_EQ(I, untraced_i) << where;
        EXPECT_EQ(X, untraced_x) << where;
        EXPECT_EQ(Y, untraced_y) << where;
        for (std::size_t k = 0; k < points.size(); ++k) {
          EXPECT_EQ(hits[k], PlainRun(42, static_cast<std::int32_t>(points[k]), skip).M)
              << where << ", checkpoint " << points[k];
        }
      }
    }
  }
}

TEST_P(CheckpointTest, SeededRunIsTheFreshProcessRun) {
  for (const std::uint32_t seed : {0u, 7u, 0xFFFFFFFFu}) {
    for (const std::int32_t n : {-3, 0, 1, 623, 100003}) {
      const Plain plain = PlainRun(seed, n);
      for (const int threads : {1, 4}) {
        std::uint32_t words[kStateWords];
        std::copy(mt, mt + kStateWords, words);
        const std::int32_t index = mti;
        DotField dots;
        std::vector<std::int64_t> points, hits;
        if (n >= 2) points = {1, n / 2, n};
        hits.resize(points.size());
        std::atomic<std::int64_t> done{0};
        EngineOptions options = Split(GetParam(), threads, 1000);
        options.points_done = &done;
        const SeededRunResult got = SampleSeededRun(seed, n, dots, options, {points, hits});
        EXPECT_EQ(done, std::max(n, 0)) << "progress, seed " << seed << ", N " << n;
        const std::string where = "seed " + std::to_string(seed) + ", N " + std::to_string(n);
        EXPECT_TRUE(std::equal(words, words + kStateWords, mt) && mti == index)
            << where << ": the process-wide generator was touched";
        EXPECT_EQ(got.hits, plain.M) << where;
        EXPECT_TRUE(dots == plain.dots) << where;
        for (std::size_t k = 0; k < points.size(); ++k) {
          EXPECT_EQ(hits[k], PlainRun(seed, static_cast<std::int32_t>(points[k])).M) << where;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, CheckpointTest,
                         ::testing::Values(KernelKind::kPortable, KernelKind::kAvx2,
                                           KernelKind::kAvx512, KernelKind::kWasmSimd,
                                           KernelKind::kNeon),
                         [](const auto& info) { return std::string(KernelName(info.param)); });

}  // namespace
}  // namespace estimation
