#pragma once

#include <cstdint>

namespace base {

// The 80-bit extended type computed with integers, bit for bit what the x87 gives at extended
// precision: a sign, a 15-bit biased exponent and a 64-bit significand with an explicit integer
// bit, every operation rounded once, to nearest with ties to even. It serves targets whose own
// types are other (64-bit ARM, WebAssembly), so that their digits are the x87's by construction.
//
// Range. The program's values stay far inside the normal range: S lies in [0, 2], the counts
// below 2^33, the digit formation's powers of ten reach 10^15 and its correction constant and
// products lie above 10^-40. Beyond that the type is exact for zeros (with their signs) and for
// every normal value, but it does not model the x87's edges: a result above the largest finite
// value becomes an infinity, one below the smallest normal value (about 3.4 * 10^-4932) a zero
// of its sign, with no denormals. 0/0, inf - inf and 0 * inf give a NaN, a nonzero over zero an
// infinity; nothing sets a flag or raises, so the caller tests the operands where it must.
class SoftwareExtended {
 public:
  // Every step rounds to 64 bits whatever the processor's state: nothing to set.
  struct PrecisionScope {};

  constexpr SoftwareExtended() = default;  // +0

  // Exact conversions.
  static SoftwareExtended FromInteger(std::int64_t value);
  static SoftwareExtended FromDouble(double value);
  // The value with this memory image (the x87's layout): sign and biased exponent, significand.
  static constexpr SoftwareExtended FromBits(std::uint16_t sign_exponent,
                                             std::uint64_t significand) {
    SoftwareExtended x;
    x.sign_exponent_ = sign_exponent;
    x.significand_ = significand;
    return x;
  }
  std::uint16_t SignExponent() const { return sign_exponent_; }
  std::uint64_t Significand() const { return significand_; }

  friend SoftwareExtended operator+(SoftwareExtended a, SoftwareExtended b);
  friend SoftwareExtended operator-(SoftwareExtended a, SoftwareExtended b);
  friend SoftwareExtended operator*(SoftwareExtended a, SoftwareExtended b);
  friend SoftwareExtended operator/(SoftwareExtended a, SoftwareExtended b);
  SoftwareExtended operator-() const {
    return FromBits(static_cast<std::uint16_t>(sign_exponent_ ^ 0x8000u), significand_);
  }

  // IEEE comparisons: +0 equals -0, a NaN is unordered.
  friend bool operator==(SoftwareExtended a, SoftwareExtended b);
  friend bool operator<(SoftwareExtended a, SoftwareExtended b);
  friend bool operator<=(SoftwareExtended a, SoftwareExtended b);
  friend bool operator>(SoftwareExtended a, SoftwareExtended b) { return b < a; }
  friend bool operator>=(SoftwareExtended a, SoftwareExtended b) { return b <= a; }

  friend SoftwareExtended Floor(SoftwareExtended x);
  friend SoftwareExtended Abs(SoftwareExtended x) {
    return FromBits(static_cast<std::uint16_t>(x.sign_exponent_ & 0x7FFFu), x.significand_);
  }
  friend bool SignBit(SoftwareExtended x) { return (x.sign_exponent_ & 0x8000u) != 0; }
  // Toward zero, as a cast to an integer does; out of range (or a NaN) gives INT64_MIN, the x87's
  // integer indefinite.
  friend std::int64_t Truncate(SoftwareExtended x);
  // Rounded to nearest, ties to even.
  friend double ToDouble(SoftwareExtended x);

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

}  // namespace base
