/*
 * Checks the text shown for an extended-precision number against fixed literals. The table test
 * first has Estimate compute S from M and N, then formats that one value with a full stop and with
 * a comma. Inputs at the rounding edges are built from their bits instead, and the last test
 * leaves the separator argument out, so the process-wide one applies.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/extended.h"
#include "estimation/sampling.h"
#include "texts/number_texts.h"

namespace texts {
namespace {

// Fixed-point texts round to 15 decimals and then drop the 15th: M = 7, N = 9 gives
// 1.555555555555556, shown as 1.55555555555555. The exponent form does round its last shown digit,
// so 1 of 3000000 ends in 7.
struct Shown {
  std::int32_t M;
  // May be negative: the sign reaches the text even for a zero S, so 0 over -7 shows as -0.
  std::int32_t N;
  const char* full_stop;
  const char* comma;
};

// S as the run computes it (2M / N in extended precision) and the texts shown for it.
const Shown kWorkedValues[] = {
    {0, 5, "0", "0"},
    {0, -7, "-0", "-0"},
    {1, 2, "1", "1"},
    {1, 1, "2", "2"},
    {4992, 10000, "0.9984", "0,9984"},
    {1, 3, "0.66666666666666", "0,66666666666666"},
    {2, 3, "1.33333333333333", "1,33333333333333"},
    {7, 9, "1.55555555555555", "1,55555555555555"},
    {3, 7, "0.85714285714285", "0,85714285714285"},
    {9999, 20000, "0.9999", "0,9999"},
    {25006, 50000, "1.00024", "1,00024"},
    {1, 150000, "0.00001333333333", "0,00001333333333"},
    {1, 200000, "0.00001", "0,00001"},
    {1, 200001, "9.99995000025E-6", "9,99995000025E-6"},
    {1, 3000000, "6.66666666666667E-7", "6,66666666666667E-7"},
    {1, 1048576, "1.9073486328125E-6", "1,9073486328125E-6"},
    {1, 1000000000, "2E-9", "2E-9"},
    {1, 4, "0.5", "0,5"},
    {3, -4, "-1.5", "-1,5"},
    {1, -2147483647 - 1, "-9.31322574615479E-10", "-9,31322574615479E-10"},
    {1073741824, 2147483647, "1.00000000046566", "1,00000000046566"},
};

TEST(FloatToStr, WorkedValuesWithEitherSeparator) {
  for (const auto& c : kWorkedValues) {
    const Extended s = estimation::Estimate(c.M, c.N);
    EXPECT_EQ(FloatToStr(s, "."), c.full_stop) << c.M << '/' << c.N;
    EXPECT_EQ(FloatToStr(s, ","), c.comma) << c.M << '/' << c.N;
  }
}

// Values given by their bits, so that every target's test sees the very same ones.
Extended Bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::FromBits(sign_exponent, significand);
}

TEST(FloatToStr, CarriesReachTheIntegerDigit) {
  // Within 10^-16 of a whole number the rounded 15th decimal carries all the way up.
  EXPECT_EQ(FloatToStr(Bits(0x3FFF, 0xFFFFFFFFFFFFFC66u), "."), "2");     // 1.9999999999999999
  EXPECT_EQ(FloatToStr(Bits(0x3FFE, 0xFFFFFFFFFFFFE32Du), "."), "1");     // 0.9999999999999996
  EXPECT_EQ(FloatToStr(Bits(0x3FFB, 0xCCCCCCCCCCCCCCBEu), "."), "0.1");   // 0.0999999999999999999
  EXPECT_EQ(FloatToStr(Bits(0x3FEB, 0x8637BD05AF6C6985u), "."), "1E-6");  // 9.99999999999999995E-7
}

TEST(FloatToStr, TheBoundaryBetweenTheForms) {
  EXPECT_EQ(FloatToStr(Bits(0x3FEE, 0xA7C5AC471B478423u), "."), "0.00001");  // nearest to 1E-5
  // The form follows the value before rounding: this one also rounds to 1E-5, but lies one bit
  // lower and so takes the exponent form.
  EXPECT_EQ(FloatToStr(Bits(0x3FEE, 0xA7C5AC471B478422u), "."), "1E-5");     // the one below
}

TEST(FloatToStr, AMultiByteSeparatorStaysWhole) {
  // The expected literal is split because a hex escape takes in every hex digit after it, so
  // \xab9984 would be one escape.
  EXPECT_EQ(FloatToStr(estimation::Estimate(4992, 10000), "\xd9\xab"),
            "0\xd9\xab"
            "9984");
  EXPECT_EQ(FloatToStr(estimation::Estimate(1, 3000000), "\xd9\xab"),
            "6\xd9\xab"
            "66666666666667E-7");
}

TEST(FloatToStr, TheProcessWideSeparatorIsUsedByDefault) {
  // Kept and put back at the end, since the separator outlives this test.
  const std::string saved = DecimalSeparator();
  SetDecimalSeparator(",");
  EXPECT_EQ(FloatToStr(Bits(0x3FFE, 0x8000000000000000u)), "0,5");
  SetDecimalSeparator("");
  EXPECT_EQ(DecimalSeparator(), ".");
  SetDecimalSeparator(saved);
}

}  // namespace
}  // namespace texts
