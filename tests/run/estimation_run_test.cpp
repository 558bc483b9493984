/*
 * Runs EstimationRun against a fake window and checks what it leaves behind: the picture, the
 * caption, the caller's variables, the optional RunRecord and the process-wide random generator.
 * The order of a run shows in its failures: picture and hits are cleared first, then the text is
 * read, the outline drawn and the generator seeded, and the division for the caption comes last.
 * The tick count stands in for the clock, so a test picks its seed by setting it before the run.
 */
#include "run/estimation_run.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "estimation/random_source.h"
#include "estimation/sampling_engine.h"
#include "picture/image_picture.h"

namespace run {
namespace {

// Draws into memory and keeps the caption. The caption starts as "Label3", so a test can tell a
// run that never set it from one that did.
class FakeWindow : public RunWindow {
 public:
  picture::DrawingSurface& Canvas() override { return image.Canvas(); }
  std::string EditText() override { return text; }
  void SetResultText(const std::string& caption) override { label = caption; }

  picture::ImagePicture image{200, 200};
  std::string text;
  std::string label = "Label3";
};

class EstimationRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    estimation::ResetRandomSource();
    // The source reads the member at each call, so a test may change tick between runs.
    estimation::SetTickCountSource([this] { return tick; });
  }
  void TearDown() override {
    // The lambda holds a pointer to this fixture, so it must be gone before the fixture is.
    estimation::SetTickCountSource(nullptr);
    estimation::ResetRandomSource();
  }
  void Run(const std::string& text) {
    window.text = text;
    EstimationRun(window, v);
  }
  // Counts black pixels in rows top up to, but not including, bottom.
  int Black(int top, int bottom) const {
    int count = 0;
    const auto& b = *window.image.Bitmap();
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < 200; ++x) count += b.Pixel(x, y) == 0;
    }
    return count;
  }

  std::uint32_t tick = 1;
  std::int32_t N = 0, M = 0, I = 0;
  double X = 0, Y = 0;
  // A run writes its results through v into the five variables above, which must therefore be
  // declared before it.
  estimation::RunVariables v{N, M, I, X, Y};
  FakeWindow window;
};

TEST_F(EstimationRunTest, AnInvalidTextLeavesAWhitePictureAndTheOldCaption) {
  Run("10");
  const std::string shown = window.label;
  ASSERT_GT(M, 0) << "the failed run below must have hits to clear";
  ASSERT_LE(M, 10);
  EXPECT_THROW(Run("ten"), base::EConvertError);
  EXPECT_EQ(Black(0, 200), 0);
  EXPECT_EQ(window.label, shown);
  EXPECT_EQ(M, 0);
  EXPECT_EQ(N, 10) << "N changes only when the text is read";
}

TEST_F(EstimationRunTest, ZeroPointsDrawTheOutlineAndFailInTheDivision) {
  EXPECT_THROW(Run("0"), base::EInvalidOp);
  // 792 is the outline with no dots: it is drawn before 0 / 0 raises the error, while the caption
  // is still untouched.
  EXPECT_EQ(Black(0, 200), 792);
  EXPECT_EQ(window.label, "Label3");
  Run("10");  // arithmetic is normal again afterwards
  EXPECT_NE(window.label, "Label3");
}

TEST_F(EstimationRunTest, NegativePointsShowNegativeZero) {
  Run("-5");
  // No hits over a negative count, 0 / -5, is negative zero in floating point, and the caption
  // keeps its sign.
  EXPECT_EQ(window.label, "-0");
  EXPECT_EQ(Black(0, 200), 792);
  EXPECT_EQ(estimation::mti, estimation::kStateWords + 1) << "re-seeded but never drawn from";
  // Seeding stores the tick itself; a run that draws points leaves its complement, as the ~11u
  // further down shows.
  EXPECT_EQ(estimation::RandSeed, 1u);
}

TEST_F(EstimationRunTest, OnePointIsOneDotAndZeroOrTwo) {
  for (std::uint32_t t : {1u, 2u, 3u, 4u, 5u, 6u}) {
    tick = t;
    Run("1");
    EXPECT_TRUE(window.label == "0" || window.label == "2") << window.label;
    EXPECT_EQ(Black(0, 100), 0);
    // X and Y still hold the single point, so they lead to its pixel, which must be black. If it
    // falls on the outline the count stays 792, otherwise it is 793.
    const int dot_on_outline =
        window.image.Bitmap()->Pixel(estimation::DotColumn(X), estimation::DotRow(Y)) == 0;
    EXPECT_LE(Black(100, 200), 792 + 1);
    EXPECT_TRUE(dot_on_outline);
  }
}

TEST_F(EstimationRunTest, ASecondRunKeepsNoneOfTheFirstRunsDots) {
  tick = 11;
  Run("3000");
  const auto first = window.image.Bitmap()->Pixels();
  // A run with another seed and far fewer points comes between, so leftover dots or generator
  // state would show in the third picture.
  tick = 12;
  Run("50");
  tick = 11;
  Run("3000");
  EXPECT_EQ(window.image.Bitmap()->Pixels(), first);
  EXPECT_EQ(estimation::RandSeed, ~11u);
}

// The record says what the run did, also where an error ended it, and nothing of an earlier run.
TEST_F(EstimationRunTest, TheRecordTellsHowFarTheRunGot) {
  tick = 77;
  RunRecord record;
  window.text = "4000";
  EstimationRun(window, v, record);
  EXPECT_EQ(record.n_text, "4000");
  EXPECT_EQ(record.n, N);
  EXPECT_EQ(record.m, M);
  EXPECT_EQ(record.s, estimation::Estimate(M, N));
  EXPECT_EQ(record.s_text, window.label);
  EXPECT_EQ(record.seed, 77u);

  window.text = "ten";
  EXPECT_THROW(EstimationRun(window, v, record), base::EConvertError);
  EXPECT_EQ(record.n_text, "ten");
  // The same record is used again, so the values of the 4000-point run must be gone. The seed is
  // empty too, because the text is read before the generator is seeded.
  EXPECT_FALSE(record.n);
  EXPECT_EQ(record.m, 0);
  EXPECT_FALSE(record.seed);
  EXPECT_FALSE(record.s_text);
  EXPECT_EQ(record.workers, 1);

  tick = 78;
  window.text = "0";
  EXPECT_THROW(EstimationRun(window, v, record), base::EInvalidOp);
  // Zero is a valid number, so this run gets as far as n and the seed and stops only at the
  // division, before there is an S.
  EXPECT_EQ(record.n, 0);
  EXPECT_EQ(record.seed, 78u);
  EXPECT_FALSE(record.s);
  EXPECT_FALSE(record.s_text);
}

TEST_F(EstimationRunTest, TheRecordCountsTheThreadsThatSampled) {
  RunSettings settings;
  settings.engine.threads = 3;
  // 100000 points in slices of at least 1000 allow up to 100 slices, so the three threads are the
  // limit here.
  settings.engine.min_slice_points = 1000;
  RunRecord record;
  window.text = "100000";
  EstimationRun(window, v, record, settings);
  EXPECT_EQ(record.workers, 3);
  window.text = "-1";
  EstimationRun(window, v, record, settings);
  EXPECT_EQ(record.workers, 1) << "nothing to sample";
}

// A seed given as a setting makes the run a fresh process makes with it: the same as the
// window's run with that tick in a fresh process, the process-wide generator left alone, and
// the separator a setting too.
TEST_F(EstimationRunTest, ASeededRunIsAFreshProcesssRunAndLeavesTheGeneratorAlone) {
  for (const std::uint32_t seed : {0u, 5u, 0xFFFFFFFFu}) {
    estimation::ResetRandomSource();
    tick = seed;
    RunRecord window_run;
    window.text = "5000";
    EstimationRun(window, v, window_run);
    const auto pixels = window.image.Bitmap()->Pixels();

    estimation::ResetRandomSource();
    // A different tick would give other points if it were read, and the comparisons below would
    // fail. For the largest seed it wraps to 0.
    tick = seed + 1;  // never read
    RunSettings settings;
    settings.seed = seed;
    settings.separator = ",";
    RunRecord seeded;
    EstimationRun(window, v, seeded, settings);
    EXPECT_EQ(seeded.m, window_run.m);
    EXPECT_EQ(seeded.seed, seed);
    EXPECT_EQ(seeded.cells_hit, window_run.cells_hit);
    EXPECT_EQ(window.image.Bitmap()->Pixels(), pixels);
    std::string expected = *window_run.s_text;
    // An S that is a whole number has no separator to replace.
    if (const auto dot = expected.find('.'); dot != std::string::npos) expected[dot] = ',';
    EXPECT_EQ(seeded.s_text, expected);
    // These are the values ResetRandomSource left, so the seeded run drew from a generator of its
    // own.
    EXPECT_EQ(estimation::RandSeed, 0u);
    EXPECT_EQ(estimation::mti, estimation::kStateWords + 1);
  }
}

}  // namespace
}  // namespace run
