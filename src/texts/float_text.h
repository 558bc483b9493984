#pragma once

#include <cstdint>
#include <string>

namespace texts {

// The text of S, written once for any 80-bit extended type `Real` (the program's
// `base::Extended`; the tests also put the x87's and the software type side by side through it).
// Every constant and step is in that type with each operation rounded on its own; only values
// within a few parts in 10^19 of a rounding boundary depend on that, but there the steps decide
// the last digit.
template <class Real>
class FloatText {
 public:
  static std::string Of(Real value, const std::string& separator) {
    [[maybe_unused]] const typename Real::PrecisionScope precision;
    return Formed(value, separator);
  }

  // The 80-bit values nearest to 0.1, to the correction 1.0842021725E-19 and to 1E-5, given by
  // their bits so that every target has the very same.
  static Real Tenth() { return Real::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCDu); }
  static Real Correction() { return Real::FromBits(0x3FC0, 0x800000000759A1CEu); }
  static Real ExponentLimit() { return Real::FromBits(0x3FEE, 0xA7C5AC471B478423u); }

 private:
  // Not inlined into Of, so that no step of it is made before the precision is set.
  [[gnu::noinline]] static std::string Formed(Real value, const std::string& separator) {
    const bool negative = SignBit(value);
    const Real magnitude = Abs(value);
    if (magnitude == Real()) return negative ? "-0" : "0";
    const std::string text = magnitude < ExponentLimit() ? ExponentForm(magnitude, separator)
                                                         : FixedForm(magnitude, separator);
    return negative ? "-" + text : text;
  }

  static Real Whole(std::int64_t value) { return Real::FromInteger(value); }

  // Multiplies f by ten until it is at least 0.1 - c; returns how many times that took.
  static int ScaleUp(Real& f) {
    const Real threshold = Tenth() - Correction();
    int count = 0;
    while (f < threshold) {
      f = f * Whole(10);
      ++count;
    }
    return count;
  }

  // Forms `count` digits of the fraction f (0 <= f < 1) into digits[0..count-1]; returns how
  // many carries go into the position before the first of them.
  static int FormDigits(Real f, int count, int* digits) {
    const Real one = Whole(1);
    const Real ten = Whole(10);
    f = f + f * Correction();
    Real power = one;
    for (int i = 0; i < count; ++i) power = power * ten;
    const Real half = Real::FromBits(0x3FFE, 0x8000000000000000u) / power;  // 0.5 / 10^count
    if (f >= half) f = f + half;
    int carries = 0;
    if (f >= one) {
      ++carries;
      f = f - one;
    }
    for (int i = 0; i < count; ++i) {
      if (f > one) f = f - Floor(f);
      f = f * ten;
      const int digit = static_cast<int>(Truncate(f));
      if (digit >= 10) {
        digits[i] = digit - 10;
        for (int j = i - 1;; --j) {  // a 10 sends a carry into the digits already formed
          if (j < 0) {
            ++carries;
            break;
          }
          if (++digits[j] < 10) break;
          digits[j] = 0;
        }
      } else {
        digits[i] = digit;
      }
    }
    return carries;
  }

  // Adds one at position `last` of a digit run and passes a carry to the left; returns whether
  // it left the run.
  static bool CarryInto(int* digits, int last) {
    for (int j = last; j >= 0; --j) {
      if (++digits[j] < 10) return false;
      digits[j] = 0;
    }
    return true;
  }

  static std::string Join(const std::string& whole, std::string decimals,
                          const std::string& separator) {
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    return decimals.empty() ? whole : whole + separator + decimals;
  }

  static std::string FixedForm(Real value, const std::string& separator) {
    constexpr int kDecimals = 15;
    int decimals[kDecimals] = {};
    std::int64_t whole = 0;
    if (value >= Whole(1)) {
      whole = Truncate(Floor(value));
      whole += FormDigits(value - Whole(whole), kDecimals, decimals);
    } else {
      Real f = value;
      const int zeros = ScaleUp(f);
      // Leading zero decimals, then the formed digits; a carry lands on the last leading zero.
      for (int n = FormDigits(f, kDecimals - zeros, decimals + zeros); n > 0; --n) {
        if (zeros == 0 || CarryInto(decimals, zeros - 1)) ++whole;
      }
    }
    std::string text;
    for (int i = 0; i < kDecimals - 1; ++i) text += static_cast<char>('0' + decimals[i]);  // cut
    return Join(std::to_string(whole), text, separator);
  }

  static std::string ExponentForm(Real value, const std::string& separator) {
    constexpr int kDigits = 15;
    Real f = value;
    int exponent = -(ScaleUp(f) + 1);
    int digits[kDigits] = {};
    if (FormDigits(f, kDigits, digits) > 0) {
      digits[0] = 1;  // the scaled value rounded up to 1: 1 followed by zeros
      for (int i = 1; i < kDigits; ++i) digits[i] = 0;
      ++exponent;
    }
    std::string rest;
    for (int i = 1; i < kDigits; ++i) rest += static_cast<char>('0' + digits[i]);
    return Join(std::to_string(digits[0]), rest, separator) + "E-" + std::to_string(-exponent);
  }
};

}  // namespace texts
