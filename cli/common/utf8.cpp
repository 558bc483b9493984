/*
 * Checks and decodes UTF-8 one sequence at a time. A caller steps through text by the length
 * WellFormedLength returns, or by bad when that is 0. CodePoint checks nothing itself and relies
 * on that test having passed, as SingleScalar does.
 */
#include "cli/common/utf8.h"

namespace cli {

std::size_t WellFormedLength(std::string_view bytes, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range allowed for the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    // A continuation byte, C0 or C1 (overlong forms only) or F5 and above can start no sequence,
    // so it is bad alone.
    bad = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const bool in_range =
        i < bytes.size() && byte(i) >= (i == 1 ? low : 0x80) && byte(i) <= (i == 1 ? high : 0xBF);
    if (!in_range) {
      // The byte that failed is not counted, since it may start the next sequence: E2 82 41 gives
      // 2 and leaves the 'A' to be read.
      bad = i;
      return 0;
    }
  }
  return length;
}

std::uint32_t CodePoint(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
    case 3:
      // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
      return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    default:
      return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
             (byte(3) & 0x3Fu);
  }
}

bool IsControl(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::optional<std::uint32_t> SingleScalar(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  std::size_t bad = 0;
  const std::size_t length = WellFormedLength(bytes, bad);
  if (length == 0 || length != bytes.size()) return std::nullopt;
  return CodePoint(bytes);
}

}  // namespace cli
