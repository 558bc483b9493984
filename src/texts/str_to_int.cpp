/*
 * Reads a 32-bit integer in one left-to-right pass: blanks, sign, radix prefix, leading zeros,
 * digits. Each step moves pos forward, and every refusal goes through Invalid, which throws with
 * the whole text as given.
 */
#include <cstdint>

#include "base/errors.h"
#include "texts/number_texts.h"

namespace texts {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Above every radix, so the caller's digit >= radix test also refuses characters that are no
  // digit.
  return 99;
}

[[noreturn]] void Invalid(const std::string& text) {
  throw base::EConvertError("\"" + text + "\" is an invalid integer");
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  if (text.size() > 255) Invalid(text);
  std::size_t pos = 0;
  const std::size_t end = text.size();
  while (pos < end && (text[pos] == ' ' || text[pos] == '\t')) ++pos;

  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  unsigned radix = 10;
  if (pos < end) {
    const char c = text[pos];
    if (c == '$' || c == 'x' || c == 'X') {
      radix = 16;
      ++pos;
    } else if (c == '0' && pos + 1 < end && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
      radix = 16;
      pos += 2;
    } else if (c == '%') {
      radix = 2;
      ++pos;
    } else if (c == '&') {
      radix = 8;
      ++pos;
    }
  }

  while (pos < end && text[pos] == '0' && pos + 1 < end) ++pos;  // keep one digit to read
  // Nothing is left after blanks, a sign or a bare prefix such as "$".
  if (pos >= end) Invalid(text);

  // Decimal texts are signed 32-bit values; the other radixes are 32-bit patterns.
  const std::uint64_t limit = radix != 10 ? 0xFFFFFFFFull
                              : negative  ? 0x80000000ull
                                          : 0x7FFFFFFFull;
  std::uint64_t magnitude = 0;
  for (; pos < end; ++pos) {
    const int digit = DigitValue(text[pos]);
    if (digit >= static_cast<int>(radix)) Invalid(text);
    magnitude = magnitude * radix + static_cast<unsigned>(digit);
    // Checked per digit, so magnitude is below 2^32 before each step and the 64-bit product cannot
    // overflow, however long the text.
    if (magnitude > limit) Invalid(text);
  }

  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  // Unsigned negation wraps: "-2147483648" keeps the pattern 0x80000000, and "-$FFFFFFFF" gives 1.
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

}  // namespace texts
