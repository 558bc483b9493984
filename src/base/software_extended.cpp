#include "base/software_extended.h"

#include <bit>
#include <cstring>
#include <utility>

#include "base/software_rounding.h"

namespace base {

namespace {

constexpr int kBias = 16383;
constexpr int kMaxBiased = 0x7FFF;  // infinities and NaNs
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// A finite value as sign, unbiased exponent e and significand: (-1)^sign * significand / 2^63 *
// 2^e, the significand normalized (top bit set) unless the value is zero.
struct Parts {
  bool negative = false;
  int exponent = 0;
  std::uint64_t significand = 0;
};

enum class Kind { kZero, kFinite, kInfinity, kNaN };

Kind KindOf(SoftwareExtended x) {
  const int biased = x.SignExponent() & 0x7FFF;
  if (biased == kMaxBiased) return (x.Significand() << 1) == 0 ? Kind::kInfinity : Kind::kNaN;
  if (x.Significand() == 0) return Kind::kZero;
  return Kind::kFinite;
}

Parts Unpack(SoftwareExtended x) {
  Parts p;
  p.negative = (x.SignExponent() & 0x8000u) != 0;
  p.significand = x.Significand();
  p.exponent = (x.SignExponent() & 0x7FFF) - kBias;
  if ((x.SignExponent() & 0x7FFF) == 0 && p.significand != 0) {
    // A denormal image (never produced here, but FromBits may be given one): value is
    // significand * 2^(1 - bias - 63).
    const int shift = std::countl_zero(p.significand);
    p.significand <<= shift;
    p.exponent = 1 - kBias - shift;
  }
  return p;
}

SoftwareExtended Pack(bool negative, int biased, std::uint64_t significand) {
  return SoftwareExtended::FromBits(
      static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | static_cast<unsigned>(biased)),
      significand);
}

SoftwareExtended Zero(bool negative) {
  return Pack(negative, 0, 0);
}
SoftwareExtended Infinity(bool negative) {
  return Pack(negative, kMaxBiased, kTop);
}
// The x87's default NaN ("real indefinite").
SoftwareExtended NaN() {
  return Pack(true, kMaxBiased, 0xC000000000000000u);
}

// Rounds a normalized significand followed by 64 more bits (the last of them sticky) to 64 bits
// and packs it; leaving the normal range gives an infinity or a zero.
SoftwareExtended Round(bool negative, int exponent, std::uint64_t significand, std::uint64_t rest) {
  if (software_rounding::RoundsUp(significand, rest)) {
    if (++significand == 0) {
      significand = kTop;
      ++exponent;
    }
  }
  const int biased = exponent + kBias;
  if (biased >= kMaxBiased) return Infinity(negative);
  if (biased <= 0) return Zero(negative);
  return Pack(negative, biased, significand);
}

struct Wide {  // 128 bits
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

// significand * 2^64 shifted right by `shift`, the bits shifted out folded into the lowest bit.
Wide ShiftedRight(std::uint64_t significand, int shift) {
  if (shift == 0) return {significand, 0};
  if (shift < 64) return {significand >> shift, significand << (64 - shift)};
  if (shift == 64) return {0, significand};
  if (shift < 128) {
    const bool lost = (significand << (128 - shift)) != 0;
    return {0, (significand >> (shift - 64)) | (lost ? 1u : 0u)};
  }
  return {0, significand != 0 ? 1u : 0u};
}

Wide Multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t high_high = a_high * b_high;
  const std::uint64_t middle =
      (low_low >> 32) + (low_high & 0xFFFFFFFFu) + (high_low & 0xFFFFFFFFu);
  return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
          (middle << 32) | (low_low & 0xFFFFFFFFu)};
}

// |a| compared with |b| for finite values: -1, 0 or 1.
int CompareMagnitudes(const Parts& a, const Parts& b) {
  if (a.significand == 0 || b.significand == 0) {
    return (a.significand != 0) - (b.significand != 0);
  }
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
  return 0;
}

// The sum of two finite values, both nonzero.
SoftwareExtended AddFinite(Parts a, Parts b) {
  if (CompareMagnitudes(a, b) < 0) std::swap(a, b);
  const Wide shifted = ShiftedRight(b.significand, a.exponent - b.exponent);
  if (a.negative == b.negative) {
    std::uint64_t high = a.significand + shifted.high;
    std::uint64_t low = shifted.low;
    int exponent = a.exponent;
    if (high < a.significand) {  // a carry out of the integer bit
      low = (low >> 1) | (high << 63) | (low & 1u);
      high = (high >> 1) | kTop;
      ++exponent;
    }
    return Round(a.negative, exponent, high, low);
  }
  if (CompareMagnitudes(a, b) == 0) return Zero(false);  // x - x is +0 when rounding to nearest
  const std::uint64_t low = 0 - shifted.low;
  std::uint64_t high = a.significand - shifted.high - (shifted.low != 0 ? 1u : 0u);
  // Normalize: a cancellation of many bits happens only when the shift was at most one, and then
  // the difference is exact.
  Wide result{high, low};
  int exponent = a.exponent;
  if (result.high == 0) {
    result = {result.low, 0};
    exponent -= 64;
  }
  const int lead = std::countl_zero(result.high);
  if (lead > 0) {
    result = {(result.high << lead) | (result.low >> (64 - lead)), result.low << lead};
    exponent -= lead;
  }
  return Round(a.negative, exponent, result.high, result.low);
}

SoftwareExtended Add(SoftwareExtended x, SoftwareExtended y) {
  const Kind kx = KindOf(x), ky = KindOf(y);
  if (kx == Kind::kNaN || ky == Kind::kNaN) return NaN();
  if (kx == Kind::kInfinity || ky == Kind::kInfinity) {
    if (kx == Kind::kInfinity && ky == Kind::kInfinity && SignBit(x) != SignBit(y)) return NaN();
    return kx == Kind::kInfinity ? x : y;
  }
  if (kx == Kind::kZero && ky == Kind::kZero) return Zero(SignBit(x) && SignBit(y));
  if (kx == Kind::kZero) return y;
  if (ky == Kind::kZero) return x;
  return AddFinite(Unpack(x), Unpack(y));
}

}  // namespace

SoftwareExtended SoftwareExtended::FromInteger(std::int64_t value) {
  if (value == 0) return Zero(false);
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const int lead = std::countl_zero(magnitude);
  return Pack(negative, 63 - lead + kBias, magnitude << lead);
}

SoftwareExtended SoftwareExtended::FromDouble(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return fraction == 0 ? Infinity(negative) : NaN();
  if (biased == 0) {
    if (fraction == 0) return Zero(negative);
    const int lead = std::countl_zero(fraction);  // a denormal double: fraction * 2^-1074
    return Pack(negative, 63 - lead - 1074 + kBias, fraction << lead);
  }
  return Pack(negative, biased - 1023 + kBias, (fraction | (std::uint64_t{1} << 52)) << 11);
}

SoftwareExtended operator+(SoftwareExtended a, SoftwareExtended b) {
  return Add(a, b);
}

SoftwareExtended operator-(SoftwareExtended a, SoftwareExtended b) {
  return Add(a, -b);
}

SoftwareExtended operator*(SoftwareExtended a, SoftwareExtended b) {
  const Kind ka = KindOf(a), kb = KindOf(b);
  const bool negative = SignBit(a) != SignBit(b);
  if (ka == Kind::kNaN || kb == Kind::kNaN) return NaN();
  if (ka == Kind::kInfinity || kb == Kind::kInfinity) {
    return ka == Kind::kZero || kb == Kind::kZero ? NaN() : Infinity(negative);
  }
  if (ka == Kind::kZero || kb == Kind::kZero) return Zero(negative);
  const Parts x = Unpack(a), y = Unpack(b);
  Wide product = Multiply(x.significand, y.significand);  // in [2^126, 2^128)
  int exponent = x.exponent + y.exponent;
  if ((product.high & kTop) != 0) {
    ++exponent;
  } else {
    product = {(product.high << 1) | (product.low >> 63), product.low << 1};
  }
  return Round(negative, exponent, product.high, product.low);
}

SoftwareExtended operator/(SoftwareExtended a, SoftwareExtended b) {
  const Kind ka = KindOf(a), kb = KindOf(b);
  const bool negative = SignBit(a) != SignBit(b);
  if (ka == Kind::kNaN || kb == Kind::kNaN) return NaN();
  if (ka == Kind::kInfinity) return kb == Kind::kInfinity ? NaN() : Infinity(negative);
  if (kb == Kind::kInfinity) return Zero(negative);
  if (kb == Kind::kZero) return ka == Kind::kZero ? NaN() : Infinity(negative);
  if (ka == Kind::kZero) return Zero(negative);
  const Parts x = Unpack(a), y = Unpack(b);
  // Long division of the significands, one quotient bit a step, until 64 bits are formed; the
  // remainder then tells the rounding.
  std::uint64_t remainder = x.significand;
  std::uint64_t quotient = 0;
  int steps = 64;
  int exponent = x.exponent - y.exponent - 1;
  if (remainder >= y.significand) {  // the quotient is at least 1: its first bit is formed here
    remainder -= y.significand;
    quotient = 1;
    steps = 63;
    exponent += 1;
  }
  for (int i = 0; i < steps; ++i) {
    const bool carry = (remainder & kTop) != 0;
    remainder <<= 1;
    quotient <<= 1;
    if (carry || remainder >= y.significand) {
      remainder -= y.significand;
      quotient |= 1u;
    }
  }
  // The rest below the quotient is remainder / divisor: compare twice the remainder with it.
  std::uint64_t rest = 0;
  if (remainder != 0) {
    const bool above_half = remainder > y.significand - remainder;
    const bool at_half = remainder == y.significand - remainder;
    rest = above_half ? kTop | 1u : at_half ? kTop : 1u;
  }
  return Round(negative, exponent, quotient, rest);
}

bool operator==(SoftwareExtended a, SoftwareExtended b) {
  const Kind ka = KindOf(a), kb = KindOf(b);
  if (ka == Kind::kNaN || kb == Kind::kNaN) return false;
  if (ka == Kind::kZero && kb == Kind::kZero) return true;
  return a.sign_exponent_ == b.sign_exponent_ && a.significand_ == b.significand_;
}

bool operator<(SoftwareExtended a, SoftwareExtended b) {
  const Kind ka = KindOf(a), kb = KindOf(b);
  if (ka == Kind::kNaN || kb == Kind::kNaN) return false;
  if (ka == Kind::kZero && kb == Kind::kZero) return false;
  const bool na = SignBit(a) && ka != Kind::kZero, nb = SignBit(b) && kb != Kind::kZero;
  if (na != nb) return na;
  // Same sign: the biased exponent and significand order the magnitudes (infinities last).
  const auto magnitude_less = [](SoftwareExtended x, SoftwareExtended y) {
    const int ex = x.SignExponent() & 0x7FFF, ey = y.SignExponent() & 0x7FFF;
    if (ex != ey) return ex < ey;
    return x.Significand() < y.Significand();
  };
  return na ? magnitude_less(b, a) : magnitude_less(a, b);
}

bool operator<=(SoftwareExtended a, SoftwareExtended b) {
  return a < b || a == b;
}

SoftwareExtended Floor(SoftwareExtended x) {
  if (KindOf(x) != Kind::kFinite) return x;
  const Parts p = Unpack(x);
  if (p.exponent >= 63) return x;  // no fraction bits
  if (p.exponent < 0) return p.negative ? SoftwareExtended::FromInteger(-1) : Zero(false);
  const std::uint64_t fraction = (std::uint64_t{1} << (63 - p.exponent)) - 1;
  std::uint64_t whole = p.significand & ~fraction;
  int exponent = p.exponent;
  if (p.negative && (p.significand & fraction) != 0) {  // down is away from zero
    whole += fraction + 1;
    if (whole == 0) {
      whole = kTop;
      ++exponent;
    }
  }
  return Pack(p.negative, exponent + kBias, whole);
}

std::int64_t Truncate(SoftwareExtended x) {
  const Kind kind = KindOf(x);
  if (kind == Kind::kZero) return 0;
  constexpr std::int64_t kIndefinite = INT64_MIN;
  if (kind != Kind::kFinite) return kIndefinite;
  const Parts p = Unpack(x);
  if (p.exponent < 0) return 0;
  if (p.exponent >= 63) {
    return p.negative && p.exponent == 63 && p.significand == kTop ? INT64_MIN : kIndefinite;
  }
  const auto magnitude = static_cast<std::int64_t>(p.significand >> (63 - p.exponent));
  return p.negative ? -magnitude : magnitude;
}

double ToDouble(SoftwareExtended x) {
  const Kind kind = KindOf(x);
  const bool negative = SignBit(x);
  std::uint64_t bits = negative ? kTop : 0;
  if (kind == Kind::kNaN) {
    bits = 0xFFF8000000000000u;
  } else if (kind == Kind::kInfinity) {
    bits |= std::uint64_t{0x7FF} << 52;
  } else if (kind == Kind::kFinite) {
    const Parts p = Unpack(x);
    // Keep the top 53 bits of the significand; the 11 below decide the rounding.
    std::uint64_t kept = p.significand >> 11;
    const std::uint64_t rest = p.significand & 0x7FF;
    int exponent = p.exponent;
    if (rest > 0x400 || (rest == 0x400 && (kept & 1u) != 0)) {
      if (++kept == (std::uint64_t{1} << 53)) {
        kept >>= 1;
        ++exponent;
      }
    }
    // Beyond the double's normal range only as far as the program never goes: inf or zero.
    if (exponent > 1023) {
      bits |= std::uint64_t{0x7FF} << 52;
    } else if (exponent >= -1022) {
      bits |= (static_cast<std::uint64_t>(exponent + 1023) << 52) |
              (kept & ((std::uint64_t{1} << 52) - 1));
    }
  }
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace base
