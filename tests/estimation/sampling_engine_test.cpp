// The fast engine against the plain loop: every effect of a run, for every kernel and several
// thread counts, from the generator states a run can meet.
#include "estimation/sampling_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "estimation/random_source.h"
#include "estimation/sampling.h"

namespace estimation {
namespace {

struct GeneratorState {
  std::uint32_t seed, old_seed;
  std::vector<std::uint32_t> words;
  std::int32_t index;

  static GeneratorState Take() { return {RandSeed, OldRandSeed, {mt, mt + kStateWords}, mti}; }
  void Restore() const {
    RandSeed = seed;
    OldRandSeed = old_seed;
    std::copy(words.begin(), words.end(), mt);
    mti = index;
  }
  bool operator==(const GeneratorState&) const = default;
};

struct Outcome {
  std::int32_t M, I;
  double X, Y;
  DotField dots;
  GeneratorState after;
};

// M starts at a value of its own so that the engine must add to it, as the loop does.
Outcome Sample(std::int32_t n, bool fast, const EngineOptions& options = {}) {
  std::int32_t N = n, M = 17, I = -5;
  double X = 3.5, Y = -2;
  RunVariables v{N, M, I, X, Y};
  DotField dots;
  dots.Mark(5, 150);
  if (fast) {
    SamplePoints(v, dots, options);
  } else {
    SampleReference(v, dots);
  }
  return {M, I, X, Y, dots, GeneratorState::Take()};
}

void ExpectSame(const Outcome& want, const Outcome& got, const std::string& where) {
  EXPECT_EQ(got.M, want.M) << where;
  EXPECT_EQ(got.I, want.I) << where;
  EXPECT_EQ(got.X, want.X) << where;
  EXPECT_EQ(got.Y, want.Y) << where;
  EXPECT_TRUE(got.dots == want.dots) << where << ": dots differ";
  EXPECT_EQ(got.after.seed, want.after.seed) << where;
  EXPECT_EQ(got.after.old_seed, want.after.old_seed) << where;
  EXPECT_EQ(got.after.index, want.after.index) << where;
  EXPECT_TRUE(got.after.words == want.after.words) << where << ": state words differ";
}

struct Variant {
  KernelKind kernel;
  int threads;
};

// Small slices, so that even short runs are split and every slice edge case is met.
EngineOptions OptionsFor(const Variant& variant, std::int64_t min_slice_points) {
  EngineOptions options;
  options.kernel = variant.kernel;
  options.threads = variant.threads;
  options.min_slice_points = min_slice_points;
  return options;
}

// Generator states a run can start from.
enum class Start { kNeverSeeded, kNewSeed, kContinuing, kOddIndex, kBlockUsedUp };

void Prepare(Start start, std::uint32_t seed) {
  ResetRandomSource();
  if (start == Start::kNeverSeeded) return;
  RandSeed = seed;
  if (start == Start::kNewSeed) return;
  const int draws = start == Start::kContinuing ? 1000 : start == Start::kOddIndex ? 333 : 1248;
  for (int i = 0; i < draws; ++i) genrand_MT19937();
}

const char* StartName(Start start) {
  switch (start) {
    case Start::kNeverSeeded:
      return "never seeded";
    case Start::kNewSeed:
      return "new seed";
    case Start::kContinuing:
      return "continuing";
    case Start::kOddIndex:
      return "odd index";
    case Start::kBlockUsedUp:
      return "block used up";
  }
  return "?";
}

// The reference outcome of one starting state and N, kept for the other kernels' tests.
struct Case {
  Start start;
  std::uint32_t seed;
  std::int32_t n;
  auto operator<=>(const Case&) const = default;
};

const std::pair<GeneratorState, Outcome>& Reference(const Case& c) {
  static std::map<Case, std::pair<GeneratorState, Outcome>> known;
  auto found = known.find(c);
  if (found == known.end()) {
    Prepare(c.start, c.seed);
    GeneratorState before = GeneratorState::Take();
    Outcome want = Sample(c.n, false);
    found = known.emplace(c, std::pair{std::move(before), std::move(want)}).first;
  }
  return found->second;
}

// One kernel per instance; a kernel this machine cannot run is skipped, with a message.
class SamplingEngineTest : public ::testing::TestWithParam<KernelKind> {
 protected:
  void SetUp() override {
    if (!KernelSupported(GetParam())) {
      GTEST_SKIP() << "this machine cannot run the " << KernelName(GetParam()) << " kernel";
    }
  }
  void TearDown() override { ResetRandomSource(); }

  // The same state and N on one, two and seven threads.
  static void CompareAll(Start start, std::uint32_t seed, std::int32_t n,
                         std::int64_t min_slice_points) {
    const auto& [before, want] = Reference({start, seed, n});
    for (int threads : {1, 2, 7}) {
      before.Restore();
      const Outcome got = Sample(n, true, OptionsFor({GetParam(), threads}, min_slice_points));
      ExpectSame(want, got,
                 std::string(StartName(start)) + ", seed " + std::to_string(seed) + ", N " +
                     std::to_string(n) + ", " + std::to_string(threads) + " threads");
    }
  }
};

TEST_P(SamplingEngineTest, SmallRunsAcrossBlockAndVectorEdges) {
  const std::int32_t sizes[] = {0,   -4,  1,   2,   7,   8,   9,   15,  16,  17,   155,
                                156, 157, 311, 312, 313, 623, 624, 625, 937, 4999, 20001};
  for (Start start : {Start::kNeverSeeded, Start::kNewSeed, Start::kContinuing, Start::kOddIndex,
                      Start::kBlockUsedUp}) {
    for (std::int32_t n : sizes) CompareAll(start, 1, n, 3);
  }
}

TEST_P(SamplingEngineTest, ManySeeds) {
  for (std::uint32_t seed : {0u, 2u, 5489u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    CompareAll(Start::kNewSeed, seed, 100003, 1000);
    CompareAll(Start::kOddIndex, seed, 3119, 100);
  }
}

TEST_P(SamplingEngineTest, MillionsOfPoints) {
  CompareAll(Start::kNewSeed, 12345, 1000000, 20000);
  CompareAll(Start::kOddIndex, 777, 1000001, 20000);
  CompareAll(Start::kNewSeed, 4242, 10000000, 100000);
}

INSTANTIATE_TEST_SUITE_P(Kernels, SamplingEngineTest,
                         ::testing::Values(KernelKind::kPortable, KernelKind::kAvx2,
                                           KernelKind::kAvx512, KernelKind::kWasmSimd,
                                           KernelKind::kNeon),
                         [](const auto& info) { return std::string(KernelName(info.param)); });

TEST(SamplingEngine, DefaultOptionsSplitLargeRuns) {
  const auto& [before, want] = Reference({Start::kNewSeed, 4242, 10000000});
  before.Restore();
  ExpectSame(want, Sample(10000000, true), "default options");
  ResetRandomSource();
}

// A run that continues the sequence (its seed equal to OldRandSeed) after a fast run goes on
// exactly where the loop would have gone on.
TEST(SamplingEngine, NextRunContinuesAfterAFastRun) {
  EngineOptions options;
  options.threads = 3;
  options.min_slice_points = 500;
  const std::int32_t runs[] = {100001, 3, 62400, 1, 50000};

  std::vector<Outcome> want, got;
  for (bool fast : {false, true}) {
    ResetRandomSource();
    RandSeed = 31337;
    for (std::int32_t n : runs) {
      (fast ? got : want).push_back(Sample(n, fast, options));
      RandSeed = OldRandSeed;  // the next run's tick count continues the sequence
    }
  }
  for (std::size_t i = 0; i < want.size(); ++i) {
    ExpectSame(want[i], got[i], "run " + std::to_string(i + 1));
  }
  // And a plain draw after all of them.
  const std::uint32_t next = genrand_MT19937();
  ResetRandomSource();
  RandSeed = 31337;
  for (std::int32_t n : runs) {
    Sample(n, false);
    RandSeed = OldRandSeed;
  }
  EXPECT_EQ(next, genrand_MT19937());
}

// A caller's stop flag ends a long run part-way: set while it runs, the run returns long before
// its end; set before, it draws nothing and leaves the generator as its seeding left it.
TEST(SamplingEngine, StopFlagEndsTheRunEarly) {
  std::atomic<bool> stop{false};
  EngineOptions options;
  options.threads = 2;
  options.stop = &stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
  });
  DotField dots;
  const SeededRunResult stopped =
      SampleSeededRun(1, std::numeric_limits<std::int32_t>::max(), dots, options);
  stopper.join();
  // The whole run counts about 2^30 hits; 20 ms on two threads reach a small part of it.
  EXPECT_LT(stopped.hits, std::int64_t{1} << 29);

  ResetRandomSource();
  RandSeed = 5;
  std::int32_t N = 1000000, M = 17, I = 0;
  double X = 0, Y = 0;
  RunVariables v{N, M, I, X, Y};
  SamplePoints(v, dots, options);
  EXPECT_EQ(M, 17);
  const std::uint32_t next = genrand_MT19937();
  ResetRandomSource();
  sgenrand_MT19937(5);
  EXPECT_EQ(next, genrand_MT19937());
  ResetRandomSource();
}

}  // namespace
}  // namespace estimation
