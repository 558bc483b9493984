#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace base {

// The x87's own 80-bit extended type, where the target has it (x86-64 Linux, 32-bit Windows):
// the reference that the software type matches bit for bit. A thin wrapper, so that the code
// written against the extended type reads the same for both.
static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended type");
static_assert(LDBL_MAX_EXP == 16384, "long double must have a 15-bit exponent");

class HardwareExtended {
 public:
  // While it lives, the x87 rounds every step to a 64-bit significand and to nearest; its end
  // brings the thread's own control word back. The x87 is the 80-bit type only so: a Windows
  // thread starts at 53-bit precision (Wine's and Linux's at 64), so the code that computes S and
  // its text holds one, whatever thread it runs on. The steps it guards must not be moved before
  // it: they are made in a function that is not inlined into the one that holds it.
  class PrecisionScope {
   public:
    PrecisionScope() {
      __asm__ volatile("fnstcw %0" : "=m"(saved_) : : "memory");
      const auto wanted = static_cast<std::uint16_t>((saved_ & ~0x0F00u) | 0x0300u);
      if (wanted != saved_) {
        __asm__ volatile("fldcw %0" : : "m"(wanted) : "memory");
        changed_ = true;
      }
    }
    ~PrecisionScope() {
      if (changed_) __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory");
    }
    PrecisionScope(const PrecisionScope&) = delete;
    PrecisionScope& operator=(const PrecisionScope&) = delete;

   private:
    std::uint16_t saved_ = 0;
    bool changed_ = false;
  };

  constexpr HardwareExtended() = default;  // +0
  constexpr explicit HardwareExtended(long double value) : value_(value) {}

  static HardwareExtended FromInteger(std::int64_t value) {
    return HardwareExtended(static_cast<long double>(value));
  }
  static HardwareExtended FromDouble(double value) {
    return HardwareExtended(static_cast<long double>(value));
  }
  // The x87's memory image: the significand's 8 bytes, then sign and biased exponent.
  static HardwareExtended FromBits(std::uint16_t sign_exponent, std::uint64_t significand) {
    unsigned char image[sizeof(long double)] = {};
    std::memcpy(image, &significand, 8);
    std::memcpy(image + 8, &sign_exponent, 2);
    long double value = 0;
    std::memcpy(&value, image, sizeof value);
    return HardwareExtended(value);
  }
  std::uint16_t SignExponent() const {
    std::uint16_t sign_exponent = 0;
    std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&value_) + 8, 2);
    return sign_exponent;
  }
  std::uint64_t Significand() const {
    std::uint64_t significand = 0;
    std::memcpy(&significand, &value_, 8);
    return significand;
  }
  long double Value() const { return value_; }

  friend HardwareExtended operator+(HardwareExtended a, HardwareExtended b) {
    return HardwareExtended(a.value_ + b.value_);
  }
  friend HardwareExtended operator-(HardwareExtended a, HardwareExtended b) {
    return HardwareExtended(a.value_ - b.value_);
  }
  friend HardwareExtended operator*(HardwareExtended a, HardwareExtended b) {
    return HardwareExtended(a.value_ * b.value_);
  }
  friend HardwareExtended operator/(HardwareExtended a, HardwareExtended b) {
    return HardwareExtended(a.value_ / b.value_);
  }
  HardwareExtended operator-() const { return HardwareExtended(-value_); }

  friend bool operator==(HardwareExtended a, HardwareExtended b) { return a.value_ == b.value_; }
  friend bool operator<(HardwareExtended a, HardwareExtended b) { return a.value_ < b.value_; }
  friend bool operator<=(HardwareExtended a, HardwareExtended b) { return a.value_ <= b.value_; }
  friend bool operator>(HardwareExtended a, HardwareExtended b) { return a.value_ > b.value_; }
  friend bool operator>=(HardwareExtended a, HardwareExtended b) { return a.value_ >= b.value_; }

  friend HardwareExtended Floor(HardwareExtended x) {
    return HardwareExtended(std::floor(x.value_));
  }
  friend HardwareExtended Abs(HardwareExtended x) { return HardwareExtended(std::fabs(x.value_)); }
  friend bool SignBit(HardwareExtended x) { return std::signbit(x.value_); }
  friend std::int64_t Truncate(HardwareExtended x) { return static_cast<std::int64_t>(x.value_); }
  friend double ToDouble(HardwareExtended x) { return static_cast<double>(x.value_); }

 private:
  long double value_ = 0;
};

}  // namespace base
