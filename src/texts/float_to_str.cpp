#include <cmath>
#include <string>

#include "texts/number_texts.h"

namespace texts {

namespace {

// Every constant and step below is in extended precision with each operation rounded on its
// own; only values within a few parts in 10^19 of a rounding boundary depend on that, but there
// the steps decide the last digit.
const Extended kCorrection = 1.0842021725E-19L;
const Extended kTenth = 0.1L;
const Extended kExponentLimit = 1E-5L;

// Multiplies f by ten until it is at least 0.1 - c; returns how many times that took.
int ScaleUp(Extended& f) {
  volatile Extended threshold = kTenth - kCorrection;
  int count = 0;
  while (f < threshold) {
    f = f * 10.0L;
    ++count;
  }
  return count;
}

// Forms `count` digits of the fraction f (0 <= f < 1) into digits[0..count-1]; returns how many
// carries go into the position before the first of them.
int FormDigits(Extended f, int count, int* digits) {
  f = f + f * kCorrection;
  Extended power = 1.0L;
  for (int i = 0; i < count; ++i) power = power * 10.0L;
  const Extended half = 0.5L / power;
  if (f >= half) f = f + half;
  int carries = 0;
  if (f >= 1.0L) {
    ++carries;
    f = f - 1.0L;
  }
  for (int i = 0; i < count; ++i) {
    if (f > 1.0L) f = f - std::floor(f);
    f = f * 10.0L;
    const int digit = static_cast<int>(f);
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

// Adds one at position `last` of a digit run and passes a carry to the left; returns whether it
// left the run.
bool CarryInto(int* digits, int last) {
  for (int j = last; j >= 0; --j) {
    if (++digits[j] < 10) return false;
    digits[j] = 0;
  }
  return true;
}

void TrimZeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

std::string Join(const std::string& whole, std::string decimals, const std::string& separator) {
  TrimZeros(decimals);
  return decimals.empty() ? whole : whole + separator + decimals;
}

std::string FixedForm(Extended value, const std::string& separator) {
  constexpr int kDecimals = 15;
  int decimals[kDecimals] = {};
  long whole = 0;
  if (value >= 1.0L) {
    whole = static_cast<long>(std::floor(value));
    whole += FormDigits(value - static_cast<Extended>(whole), kDecimals, decimals);
  } else {
    Extended f = value;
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

std::string ExponentForm(Extended value, const std::string& separator) {
  constexpr int kDigits = 15;
  Extended f = value;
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

}  // namespace

std::string FloatToStr(Extended value) {
  return FloatToStr(value, DecimalSeparator());
}

std::string FloatToStr(Extended value, const std::string& separator) {
  const bool negative = std::signbit(value);
  const Extended magnitude = std::fabs(value);
  if (magnitude == 0.0L) return negative ? "-0" : "0";
  const std::string text = magnitude < kExponentLimit ? ExponentForm(magnitude, separator)
                                                      : FixedForm(magnitude, separator);
  return negative ? "-" + text : text;
}

}  // namespace texts
