#include "base/software_extended.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "texts/float_text.h"

// Answers worked out by hand from the rounding rule, so that they hold on every target (where
// no x87 is there to compare with, these and the texts' own tests are the check).
namespace base {
namespace {

using Soft = SoftwareExtended;
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

Soft Whole(std::int64_t v) {
  return Soft::FromInteger(v);
}
// 2^e exactly.
Soft Power2(int e) {
  return Soft::FromBits(static_cast<std::uint16_t>(16383 + e), kTop);
}

void ExpectBits(Soft x, std::uint16_t sign_exponent, std::uint64_t significand) {
  EXPECT_EQ(x.SignExponent(), sign_exponent) << std::hex << x.Significand();
  EXPECT_EQ(x.Significand(), significand) << std::hex << x.Significand();
}

TEST(SoftwareExtended, QuotientsRoundedOnce) {
  ExpectBits(Whole(1) / Whole(3), 0x3FFD, 0xAAAAAAAAAAAAAAABu);  // ...1010|1010... rounds up
  ExpectBits(Whole(2) / Whole(3), 0x3FFE, 0xAAAAAAAAAAAAAAABu);
  ExpectBits(Whole(1) / Whole(10), 0x3FFB, 0xCCCCCCCCCCCCCCCDu);
  ExpectBits(Whole(-1) / Whole(7), 0xBFFC, 0x9249249249249249u);  // ...1001|0010... rounds down
  ExpectBits(Whole(6) / Whole(4), 0x3FFF, 0xC000000000000000u);   // exact
}

TEST(SoftwareExtended, TiesGoToTheEvenSignificand) {
  const Soft one = Whole(1);
  // 1 + 2^-64 lies halfway between 1 and its successor: down to the even 1.
  ExpectBits(one + Power2(-64), 0x3FFF, kTop);
  // (1 + 2^-63) + 2^-64 lies halfway above an odd significand: up.
  ExpectBits((one + Power2(-63)) + Power2(-64), 0x3FFF, kTop | 2u);
  // (1 + 2^-32)^2 = 1 + 2^-31 + 2^-64: a tie in a product, down to the even 1 + 2^-31.
  const Soft a = one + Power2(-32);
  ExpectBits(a * a, 0x3FFF, kTop | (std::uint64_t{1} << 32));
  // A sum that carries into a new integer bit: (2 - 2^-63) + 2^-63 = 2.
  ExpectBits((Whole(2) - Power2(-63)) + Power2(-63), 0x4000, kTop);
  // 2^64 - 1 has 64 bits; + 0.5 is a tie above an odd significand: up to 2^64.
  const Soft big = Whole(INT64_MAX) * Whole(2) + one;
  ExpectBits(big, 0x403E, ~std::uint64_t{0});
  ExpectBits(big + Power2(-1), 0x403F, kTop);
}

TEST(SoftwareExtended, ZerosKeepTheirSigns) {
  const Soft zero, one = Whole(1);
  EXPECT_FALSE(SignBit(one - one));  // x - x is +0 when rounding to nearest
  EXPECT_TRUE(SignBit(-zero + -zero));
  EXPECT_FALSE(SignBit(-zero + zero));
  EXPECT_TRUE(SignBit(zero / Whole(-3)));
  EXPECT_TRUE(SignBit(-one * zero));
  EXPECT_EQ(-zero, zero);
  EXPECT_FALSE(-zero < zero);
  EXPECT_TRUE(-zero <= zero);
}

TEST(SoftwareExtended, ComparisonsFollowTheValues) {
  const Soft values[] = {Whole(-5),       Whole(-1), -Power2(-70),           Soft(),
                         Power2(-70),     Whole(1),  Whole(1) + Power2(-63), Whole(2),
                         Whole(INT64_MAX)};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    for (std::size_t j = 0; j < std::size(values); ++j) {
      EXPECT_EQ(values[i] < values[j], i < j) << i << ' ' << j;
      EXPECT_EQ(values[i] <= values[j], i <= j) << i << ' ' << j;
      EXPECT_EQ(values[i] == values[j], i == j) << i << ' ' << j;
    }
  }
  const Soft nan = Soft() / Soft();
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(nan < Whole(1) || nan >= Whole(1));
}

TEST(SoftwareExtended, FloorTruncateAndConversions) {
  const Soft half = Power2(-1);
  const struct {
    Soft value;
    std::int64_t floor, truncated;
  } cases[] = {
      {Whole(2) + half, 2, 2},
      {-(Whole(2) + half), -3, -2},
      {half, 0, 0},
      {-half, -1, 0},
      {Whole(-7), -7, -7},
      {Whole(1) - Power2(-64), 0, 0},
      {Whole(INT64_MIN), INT64_MIN, INT64_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Truncate(Floor(c.value)), c.floor) << ToDouble(c.value);
    EXPECT_EQ(Truncate(c.value), c.truncated) << ToDouble(c.value);
  }
  EXPECT_FALSE(SignBit(Floor(half)));
  EXPECT_EQ(Truncate(Power2(63)), INT64_MIN) << "out of range gives the integer indefinite";

  EXPECT_EQ(ToDouble(Soft::FromDouble(0.1)), 0.1);
  EXPECT_EQ(ToDouble(Soft::FromDouble(-0x1p-1022)), -0x1p-1022);
  // To a double: 1 + 2^-53 is a tie down to 1, 1 + 3 * 2^-53 a tie up to 1 + 2^-51.
  EXPECT_EQ(ToDouble(Whole(1) + Power2(-53)), 1.0);
  EXPECT_EQ(ToDouble(Whole(1) + Power2(-53) + Power2(-52)), 1.0 + 0x1p-51);
  EXPECT_EQ(ToDouble(Whole(1) + Power2(-53) + Power2(-60)), 1.0 + 0x1p-52);
}

TEST(SoftwareExtended, TheDigitConstantsAreTheNearestValues) {
  using Text = texts::FloatText<Soft>;
  // Each is a quotient of exact integers rounded once, so it is the 80-bit value nearest to it.
  EXPECT_EQ(Text::Tenth(), Whole(1) / Whole(10));
  EXPECT_EQ(Text::ExponentLimit(), Whole(1) / Whole(100000));
  // 1.0842021725E-19 = 433680869 / 5^27 / 2^29.
  EXPECT_EQ(Text::Correction(), Whole(433680869) / Whole(7450580596923828125) * Power2(-29));
}

}  // namespace
}  // namespace base
