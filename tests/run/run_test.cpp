#include "run/run.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/errors.h"
#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "picture/image_picture.h"

namespace run {
namespace {

int Black(const picture::TBitmap& b, int top = 0, int bottom = 200) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < 200; ++x) count += b.Pixel(x, y) == picture::kBlack;
  }
  return count;
}

// The outline and the triangle alone.
constexpr int kOutlinePixels = 792;

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { estimation::ResetRandomSource(); }
  void TearDown() override { estimation::ResetRandomSource(); }

  // A run under the window's rule, on the window's picture, with the tick count given.
  Outcome WindowRun(PointsInput n, std::uint32_t tick_count) {
    Request request;
    request.n = std::move(n);
    request.seed = TickCountSeed{[tick_count] { return tick_count; }};
    request.canvas = &image.Canvas();
    request.variables = variables;
    Outcome outcome = EstimationRun(request);
    variables = outcome.variables;
    return outcome;
  }
  static Outcome SeededRun(PointsInput n, std::uint32_t seed) {
    Request request;
    request.n = std::move(n);
    request.seed = FixedSeed{seed};
    request.picture = true;
    return EstimationRun(request);
  }

  picture::ImagePicture image{200, 200};
  Variables variables;
};

// N read from a text and N handed as a number are one run; a fixed seed is the run the window's
// rule makes with that tick count in a fresh process, and leaves the process-wide generator
// alone.
TEST_F(RunTest, TextOrNumberTickCountOrSeedAllMakeTheSameRun) {
  for (const std::uint32_t seed : {0u, 5u, 0xFFFFFFFFu}) {
    estimation::ResetRandomSource();
    const Outcome window = WindowRun(std::string(" $1388"), seed);  // 5000
    ASSERT_TRUE(window.status);
    EXPECT_EQ(window.n_text, " $1388");
    EXPECT_EQ(window.seed, seed);
    EXPECT_EQ(variables.N, 5000);
    EXPECT_EQ(variables.M, window.m);
    EXPECT_EQ(variables.I, 5000);
    EXPECT_EQ(estimation::RandSeed, ~seed) << "the window's rule re-seeded the generator";
    EXPECT_FALSE(window.picture) << "drawn on the canvas handed";

    estimation::ResetRandomSource();
    const Outcome seeded = SeededRun(std::int32_t{5000}, seed);
    ASSERT_TRUE(seeded.status);
    EXPECT_EQ(seeded.n_text, "5000");
    EXPECT_EQ(seeded.n, 5000);
    EXPECT_EQ(seeded.m, window.m);
    EXPECT_EQ(seeded.s, window.s);
    EXPECT_EQ(seeded.s_text, window.s_text);
    EXPECT_EQ(seeded.seed, seed);
    EXPECT_EQ(seeded.cells_hit, window.cells_hit);
    ASSERT_TRUE(seeded.picture);
    EXPECT_EQ(seeded.picture->Pixels(), image.Bitmap()->Pixels());
    EXPECT_EQ(estimation::RandSeed, 0u);
    EXPECT_EQ(estimation::mti, estimation::kStateWords + 1);
  }
}

// The core's errors come back as the outcome's status, with the run as far as it got: a text
// that is no number stops it with the picture cleared and N kept; N = 0 after the outline and
// the re-seeding, in the division.
TEST_F(RunTest, ErrorsAreTheOutcomesStatusWithTheRunAsFarAsItGot) {
  ASSERT_TRUE(WindowRun(std::string("10"), 3).status);
  ASSERT_GT(variables.M, 0) << "the failed run below must have hits to reset";

  const Outcome text = WindowRun(std::string("ten"), 4);
  ASSERT_FALSE(text.status);
  EXPECT_EQ(text.status.Failure(), (base::Error{"EConvertError", "\"ten\" is an invalid integer"}));
  EXPECT_EQ(text.n_text, "ten");
  EXPECT_FALSE(text.n);
  EXPECT_FALSE(text.m);
  EXPECT_FALSE(text.seed);
  EXPECT_FALSE(text.s_text);
  EXPECT_EQ(text.workers, 1);
  EXPECT_EQ(Black(*image.Bitmap()), 0);
  EXPECT_EQ(variables.M, 0);
  EXPECT_EQ(variables.N, 10) << "N changes only when the text is read";

  const Outcome zero = WindowRun(std::int32_t{0}, 5);
  ASSERT_FALSE(zero.status);
  EXPECT_EQ(zero.status.Failure(), (base::Error{"EInvalidOp", "Invalid floating point operation"}));
  EXPECT_EQ(zero.n, 0);
  EXPECT_EQ(zero.m, 0);
  EXPECT_EQ(zero.seed, 5u);
  EXPECT_FALSE(zero.s);
  EXPECT_FALSE(zero.s_text);
  EXPECT_EQ(Black(*image.Bitmap()), kOutlinePixels);

  const Outcome seeded = SeededRun(std::string(""), 1);
  ASSERT_FALSE(seeded.status);
  EXPECT_EQ(seeded.status.Failure().class_name, "EConvertError");
  ASSERT_TRUE(seeded.picture) << "a picture of the run's own is kept after an error";
  EXPECT_EQ(Black(*seeded.picture), 0);

  const Outcome after = WindowRun(std::string("10"), 6);
  EXPECT_TRUE(after.status) << "arithmetic is normal again afterwards";
}

TEST_F(RunTest, BelowOnePointTheOutlineStandsAloneAndSIsNegativeZero) {
  const Outcome negative = WindowRun(std::string("-5"), 1);
  ASSERT_TRUE(negative.status);
  EXPECT_EQ(negative.s_text, "-0");
  EXPECT_EQ(negative.cells_hit, 0);
  EXPECT_EQ(Black(*image.Bitmap()), kOutlinePixels);
  EXPECT_EQ(estimation::mti, estimation::kStateWords + 1) << "re-seeded but never drawn from";
  EXPECT_EQ(estimation::RandSeed, 1u);
}

// The dots the outcome lists are the picture's, told apart as the counting rule tells them.
TEST_F(RunTest, TheListedDotsAreThePicturesToldHitOrMiss) {
  Request request;
  request.n = std::string("3000");
  request.seed = FixedSeed{11};
  request.picture = true;
  request.dots = true;
  const Outcome outcome = EstimationRun(request);
  ASSERT_EQ(static_cast<int>(outcome.dots.size()), *outcome.cells_hit);
  int hits = 0;
  for (const Dot& dot : outcome.dots) {
    ASSERT_EQ(outcome.picture->Pixel(dot.column, dot.row), picture::kBlack);
    EXPECT_EQ(dot.hit, estimation::IsHit(dot.column - 100, dot.row - 100));
    hits += dot.hit;
  }
  EXPECT_LE(hits, *outcome.m);
  EXPECT_GT(hits, *outcome.m * 9 / 10) << "a small run rarely puts two points in one cell";
  EXPECT_TRUE(SeededRun(std::string("3000"), 11).dots.empty()) << "none asked for";
}

// Each checkpoint asked for within 1 .. N, then N itself; the hits among the first n points are
// those of a run of n points.
TEST_F(RunTest, CheckpointsWithinNThenNItself) {
  const std::vector<std::int64_t> asked = {1, 2, 5, 10, 1000};
  struct Case {
    std::string n;
    std::vector<std::int64_t> points;
  };
  const Case cases[] = {
      {"10", {1, 2, 5, 10}}, {"7", {1, 2, 5, 7}}, {"1", {1}}, {"-3", {}}, {"0", {}}, {"x", {}}};
  for (const Case& c : cases) {
    Request request;
    request.n = c.n;
    request.seed = FixedSeed{5};
    request.checkpoints = asked;
    const Outcome outcome = EstimationRun(request);
    std::vector<std::int64_t> points;
    for (const Checkpoint& checkpoint : outcome.checkpoints) {
      points.push_back(checkpoint.n);
      EXPECT_EQ(checkpoint.hits, SeededRun(std::int32_t(checkpoint.n), 5).m) << checkpoint.n;
    }
    EXPECT_EQ(points, c.points) << c.n;
  }
  EXPECT_TRUE(SeededRun(std::string("10"), 5).checkpoints.empty()) << "none asked for";
}

TEST_F(RunTest, TheOutcomeCountsTheThreadsThatSampledAndReportsN) {
  Request request;
  request.n = std::string("8388608");
  request.seed = FixedSeed{2};
  request.threads = 3;
  std::int32_t read = -1;
  request.n_read = [&](std::int32_t n) { read = n; };
  EXPECT_EQ(EstimationRun(request).workers, 3);
  EXPECT_EQ(read, 8388608);
  request.n = std::string("-1");
  EXPECT_EQ(EstimationRun(request).workers, 1) << "nothing to sample";
}

// Every run of a series is the run its seed makes alone, handed over in seed order even when
// the workers finish out of order and the series is longer than the reorder window.
TEST(RunSeries, EachRunIsTheSingleRunOfItsSeedInSeedOrder) {
  SeriesRequest series;
  series.first_seed = 0xFFFFFFF0u;  // the seeds wrap past 2^32
  series.count = 3 * kReorderWindow + 7;
  series.n = 300;
  series.n_text = "+300";
  series.separator = ",";
  series.threads = 4;
  std::vector<Outcome> received;
  RunSeries(series, [&](std::int64_t index, const Outcome& outcome) {
    EXPECT_EQ(index, static_cast<std::int64_t>(received.size()));
    received.push_back(outcome);
  });
  ASSERT_EQ(received.size(), static_cast<std::size_t>(series.count));
  for (std::size_t i = 0; i < received.size(); ++i) {
    ASSERT_EQ(received[i].seed, static_cast<std::uint32_t>(0xFFFFFFF0u + i)) << i;
  }
  for (std::size_t i = 0; i < received.size(); i += 97) {
    Request alone;
    alone.n = std::string("+300");
    alone.seed = FixedSeed{*received[i].seed};
    alone.separator = ",";
    const Outcome single = EstimationRun(alone);
    EXPECT_EQ(received[i].n_text, "+300");
    EXPECT_EQ(received[i].m, single.m) << i;
    EXPECT_EQ(received[i].s_text, single.s_text);
    EXPECT_EQ(received[i].cells_hit, single.cells_hit);
  }

  series.count = 2;
  series.n = 0;
  std::vector<Outcome> zero;
  RunSeries(series, [&](std::int64_t, const Outcome& outcome) { zero.push_back(outcome); });
  ASSERT_EQ(zero.size(), 2u);
  EXPECT_EQ(zero[1].status.Failure().class_name, "EInvalidOp");
}

}  // namespace
}  // namespace run
