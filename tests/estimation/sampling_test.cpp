/*
 * Checks the hit rule at its edges and over the whole grid, then the estimate 2M/N down to its
 * bits, the sign of zero and the 0/0 exception. The sampling loop is replayed against the standard
 * library's Mersenne Twister. It draws from a shared random source, so each sampling test resets
 * that source first.
 */
#include "estimation/sampling.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <random>

#include "base/errors.h"
#include "estimation/random_source.h"

namespace estimation {
namespace {

TEST(CountingTest, HitsAndMisses) {
  struct Point {
    double x, y;
    bool hit;
  };
  // |x| + y may reach 100 but not pass it, and y must be above 0: (50, 50) hits, (51, 50) misses.
  const Point points[] = {
      {-99, 1, true},  {99, 1, true},    {0, 99, true},   {-100, 1, false}, {0, 0, false},
      {-50, 0, false}, {50, 50, true},   {-50, 50, true}, {51, 50, false},  {-1, 99, true},
      {-2, 99, false}, {-100, 0, false}, {99, 2, false},
  };
  for (const auto& p : points) EXPECT_EQ(IsHit(p.x, p.y), p.hit) << p.x << ',' << p.y;
}

TEST(CountingTest, ExactlyNineThousandNineHundredNinetyNineHitPairs) {
  int hits = 0;
  for (int x = -100; x <= 99; ++x) {
    for (int y = 0; y <= 99; ++y) hits += IsHit(x, y);
  }
  // Row y holds 2(100 - y) + 1 hits, from 199 at y = 1 down to 3 at y = 99, 9999 in all; row 0 has
  // none.
  EXPECT_EQ(hits, 9999);
}

Extended Whole(std::int64_t value) {
  return Extended::FromInteger(value);
}

TEST(Estimate, IsTwiceMOverNInExtendedPrecision) {
  EXPECT_EQ(Estimate(1, 3), Whole(2) / Whole(3));
  EXPECT_EQ(Estimate(0, 5), Extended());
  // Equality takes +0 and -0 as the same, so the sign needs its own check.
  EXPECT_FALSE(SignBit(Estimate(0, 5)));
  // 2M passes the 32-bit range: M = 2^30 + 1 of N = 2^31 - 1.
  EXPECT_EQ(Estimate(1073741825, 2147483647), Whole(2147483650) / Whole(2147483647));
  // 2/3 rounded once to a 64-bit significand: 0xAAAA...AAAB (the last bit rounded up).
  const Extended two_thirds = Estimate(1, 3);
  EXPECT_EQ(two_thirds.SignExponent(), 0x3FFE);
  EXPECT_EQ(two_thirds.Significand(), 0xAAAAAAAAAAAAAAABu);
}

TEST(Estimate, NegativeNGivesNegativeZero) {
  const Extended s = Estimate(0, -3);
  EXPECT_EQ(s, Extended());
  EXPECT_TRUE(SignBit(s));
}

TEST(Estimate, ZeroOverZeroRaisesAndLeavesArithmeticAlone) {
  // Flags are sticky: one left set by earlier code would pass for a leak at the check below.
  std::feclearexcept(FE_ALL_EXCEPT);
  try {
    (void)Estimate(0, 0);
    FAIL() << "0/0 did not raise";
  } catch (const base::EInvalidOp& e) {
    EXPECT_EQ(e.Message(), "Invalid floating point operation");
  }
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "a floating-point flag leaked out";
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(Estimate(3, 10), Whole(6) / Whole(10));
  EXPECT_THROW((void)Estimate(0, 0), base::EInvalidOp);
}

TEST(SampleReference, DrawsXThenYAndMarksEveryPoint) {
  ResetRandomSource();
  std::int32_t N = 500, M = 0, I = 0;
  double X = 0, Y = 0;
  RunVariables v{N, M, I, X, Y};
  DotField dots;
  SampleReference(v, dots);

  std::mt19937 published(0);
  DotField expected;
  std::int32_t hits = 0;
  double lx = 0, ly = 0;
  for (int i = 0; i < 500; ++i) {
    // Multiply and shift scales a 32-bit draw to 0..199: a draw of 2^31 gives 100, so x = 0.
    // Separate statements keep the x draw before the y draw.
    lx = static_cast<double>(static_cast<int>((std::uint64_t{published()} * 200) >> 32) - 100);
    ly = static_cast<double>((std::uint64_t{published()} * 100) >> 32);
    expected.Mark(static_cast<int>(lx) + 100, static_cast<int>(ly) + 100);
    hits += ly > 0 && std::fabs(lx) + ly <= 100;
  }
  EXPECT_EQ(M, hits);
  EXPECT_EQ(I, 500);
  EXPECT_EQ(X, lx);
  EXPECT_EQ(Y, ly);
  EXPECT_EQ(dots, expected);
}

TEST(SampleReference, NoPointsBelowOne) {
  for (std::int32_t n : {0, -1, INT32_MIN}) {
    ResetRandomSource();
    std::int32_t N = n, M = 0, I = 7;
    double X = 5, Y = 6;
    RunVariables v{N, M, I, X, Y};
    DotField dots;
    SampleReference(v, dots);
    EXPECT_EQ(I, 1);
    EXPECT_EQ(M, 0);
    EXPECT_EQ(X, 5);
    EXPECT_EQ(Y, 6);
    EXPECT_EQ(dots.Count(), 0u);
    EXPECT_EQ(mti, kStateWords + 1) << "no point, no draw";
  }
}

}  // namespace
}  // namespace estimation
