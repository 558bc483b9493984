// The software extended type against the x87's own, bit for bit: every operation over millions
// of random and edge operands, and the text of S through both. Built where the x87 is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/hardware_extended.h"
#include "base/software_extended.h"
#include "texts/float_text.h"

namespace base {
namespace {

using Hard = HardwareExtended;
using Soft = SoftwareExtended;
using Random = std::mt19937_64;
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr int kBias = 16383;
constexpr int kOperands = 2'000'000;  // per operation

// One operand as bits, so that it is the same value in both types.
struct Operand {
  std::uint16_t sign_exponent;
  std::uint64_t significand;
  Soft ToSoft() const { return Soft::FromBits(sign_exponent, significand); }
  Hard ToHard() const { return Hard::FromBits(sign_exponent, significand); }
};

Operand Make(bool negative, int exponent, std::uint64_t significand) {
  return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent + kBias)), significand};
}

// Significands of several shapes: dense; short ones whose sums and products fall exactly on a
// tie; runs of ones that carry into the integer bit; the neighbours of a power of two.
std::uint64_t RandomSignificand(Random& random) {
  switch (random() % 4) {
    case 0:
      return random() | kTop;
    case 1: {
      const int bits = 1 + static_cast<int>(random() % 64);
      return (random() | kTop) & ~(bits == 64 ? 0 : ~std::uint64_t{0} >> bits);
    }
    case 2:
      return ~std::uint64_t{0} << (random() % 64);
    default:
      return random() % 2 ? kTop + random() % 4 : ~std::uint64_t{0} - random() % 4;
  }
}

// An operand with an exponent near `around`, mostly within the reach of a 64-bit shift of it.
Operand RandomOperand(Random& random, int around) {
  const int spread = random() % 8 == 0 ? 400 : 140;
  const int exponent = around + static_cast<int>(random() % (spread + 1)) - spread / 2;
  return Make(random() % 2 != 0, exponent, RandomSignificand(random));
}

// The values the digit formation and the estimate meet, and their neighbours.
std::vector<Operand> EdgeOperands() {
  std::vector<Hard> values;
  Hard power = Hard::FromInteger(1);
  for (int k = 0; k <= 20; ++k) {
    values.push_back(power);
    values.push_back(Hard::FromInteger(1) / power);
    values.push_back(Hard::FromInteger(5) / power);
    power = power * Hard::FromInteger(10);
  }
  using Text = texts::FloatText<Hard>;
  values.push_back(Text::Tenth());
  values.push_back(Text::Correction());
  values.push_back(Text::Tenth() - Text::Correction());
  values.push_back(Text::ExponentLimit());
  values.push_back(Hard::FromInteger(2));
  values.push_back(Hard::FromInteger(2147483647));
  values.push_back(Hard::FromInteger(4294967294));
  values.push_back(Hard::FromInteger(2) / Hard::FromInteger(3));
  std::vector<Operand> edges;
  for (const Hard v : values) {
    for (const std::int64_t step : {-2, -1, 0, 1, 2}) {
      for (const bool negative : {false, true}) {
        const std::uint64_t s = v.Significand() + static_cast<std::uint64_t>(step);
        if ((s & kTop) == 0) continue;  // stepping over a power of two: left out
        edges.push_back(
            {static_cast<std::uint16_t>(v.SignExponent() | (negative ? 0x8000 : 0)), s});
      }
    }
  }
  edges.push_back({0, 0});
  edges.push_back({0x8000, 0});
  return edges;
}

std::string Hex(std::uint16_t sign_exponent, std::uint64_t significand) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", sign_exponent,
                static_cast<unsigned long long>(significand));
  return text;
}

// Counts the pairs whose results differ in any bit, reporting the first few.
class Mismatches {
 public:
  explicit Mismatches(const char* what) : what_(what) {}
  ~Mismatches() { EXPECT_EQ(count_, 0) << what_ << ": the software type differs from the x87"; }
  void Check(const Operand& a, const Operand& b, Soft soft, Hard hard) {
    if (soft.SignExponent() == hard.SignExponent() && soft.Significand() == hard.Significand()) {
      return;
    }
    if (++count_ <= 5) {
      ADD_FAILURE() << what_ << " of " << Hex(a.sign_exponent, a.significand) << " and "
                    << Hex(b.sign_exponent, b.significand) << ": software "
                    << Hex(soft.SignExponent(), soft.Significand()) << ", x87 "
                    << Hex(hard.SignExponent(), hard.Significand());
    }
  }
  void Check(bool soft, bool hard, const Operand& a, const Operand& b) {
    if (soft != hard && ++count_ <= 5) {
      ADD_FAILURE() << what_ << " of " << Hex(a.sign_exponent, a.significand) << " and "
                    << Hex(b.sign_exponent, b.significand) << ": software " << soft;
    }
  }

 private:
  const char* what_;
  int count_ = 0;
};

template <class Operation>
void CompareBinary(const char* what, Operation operation, std::uint64_t seed) {
  Mismatches mismatches(what);
  const auto check = [&](const Operand& a, const Operand& b) {
    mismatches.Check(a, b, operation(a.ToSoft(), b.ToSoft()), operation(a.ToHard(), b.ToHard()));
  };
  const std::vector<Operand> edges = EdgeOperands();
  for (const Operand& a : edges) {
    for (const Operand& b : edges) check(a, b);
  }
  Random random(seed);
  for (int i = 0; i < kOperands; ++i) {
    const Operand a = RandomOperand(random, 0);
    const int near = random() % 4 == 0 ? 0 : static_cast<int>(a.sign_exponent & 0x7FFF) - kBias;
    check(a, RandomOperand(random, near));
  }
}

TEST(SoftwareAgainstX87, Addition) {
  CompareBinary(
      "a + b", [](auto a, auto b) { return a + b; }, 1);
}
TEST(SoftwareAgainstX87, Subtraction) {
  CompareBinary(
      "a - b", [](auto a, auto b) { return a - b; }, 2);
}
TEST(SoftwareAgainstX87, Multiplication) {
  CompareBinary(
      "a * b", [](auto a, auto b) { return a * b; }, 3);
}
TEST(SoftwareAgainstX87, Division) {
  CompareBinary(
      "a / b", [](auto a, auto b) { return a / b; }, 4);
}

TEST(SoftwareAgainstX87, Comparisons) {
  Mismatches mismatches("comparison");
  Random random(5);
  std::vector<Operand> operands = EdgeOperands();
  for (int i = 0; i < kOperands; ++i) operands.push_back(RandomOperand(random, 0));
  for (std::size_t i = 0; i + 1 < operands.size(); ++i) {
    const Operand& a = operands[i];
    // Its neighbour, and now and then itself or its negative (equal values, signed zeros).
    Operand b = operands[i + 1];
    if (i % 7 == 0) b = a;
    if (i % 11 == 0) b.sign_exponent ^= 0x8000;
    const Soft sa = a.ToSoft(), sb = b.ToSoft();
    const Hard ha = a.ToHard(), hb = b.ToHard();
    mismatches.Check(sa < sb, ha < hb, a, b);
    mismatches.Check(sa <= sb, ha <= hb, a, b);
    mismatches.Check(sa == sb, ha == hb, a, b);
    mismatches.Check(sa > sb, ha > hb, a, b);
    mismatches.Check(sa >= sb, ha >= hb, a, b);
  }
}

TEST(SoftwareAgainstX87, FloorTruncationAndConversions) {
  Mismatches mismatches("floor, truncation or conversion");
  Random random(6);
  const Operand none{0, 0};
  std::vector<Operand> operands = EdgeOperands();
  // Values with and without fraction bits, within the range a cast to 64 bits keeps.
  for (int i = 0; i < kOperands; ++i) operands.push_back(RandomOperand(random, 30));
  for (const Operand& a : operands) {
    const int exponent = (a.sign_exponent & 0x7FFF) - kBias;
    if (exponent > 1000 || exponent < -1000) continue;  // beyond the double's range
    mismatches.Check(a, none, Floor(a.ToSoft()), Floor(a.ToHard()));
    const double soft = ToDouble(a.ToSoft()), hard = ToDouble(a.ToHard());
    mismatches.Check(soft == hard && SignBit(a.ToSoft()) == SignBit(a.ToHard()), true, a, none);
    if (exponent < 63)
      mismatches.Check(Truncate(a.ToSoft()) == Truncate(a.ToHard()), true, a, none);
  }
  for (int i = 0; i < kOperands; ++i) {
    const auto integer = static_cast<std::int64_t>(random() >> (random() % 64));
    const std::int64_t value = i % 2 ? -integer : integer;
    mismatches.Check(none, none, Soft::FromInteger(value), Hard::FromInteger(value));
    std::uint64_t bits = random();
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    if (d == d) mismatches.Check(none, none, Soft::FromDouble(d), Hard::FromDouble(d));
  }
  mismatches.Check(none, none, Soft::FromInteger(INT64_MIN), Hard::FromInteger(INT64_MIN));
}

// The digit constants are the values a compiler gives the decimal literals.
TEST(SoftwareAgainstX87, TheDigitConstantsAreTheLiterals) {
  using Text = texts::FloatText<Hard>;
  EXPECT_EQ(Text::Tenth().Value(), 0.1L);
  EXPECT_EQ(Text::Correction().Value(), 1.0842021725E-19L);
  EXPECT_EQ(Text::ExponentLimit().Value(), 1E-5L);
}

}  // namespace
}  // namespace base
