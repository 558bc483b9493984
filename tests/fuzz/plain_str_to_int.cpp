/*
 * Reads an integer text with one cursor that moves past blanks, sign and prefix; what remains must
 * be digits of the chosen radix. They are gathered in a BigNatural, whose size is checked before
 * its value is taken out, so no length of input can overflow. Decimal texts must fit the signed
 * 32-bit range, while the other radices give a 32-bit pattern.
 */
#include "plain_str_to_int.h"

#include <vector>

namespace fuzz {

namespace {

// An unbounded natural number, little-endian in base 2^16 so that every step fits in 32 bits.
class BigNatural {
 public:
  // Appends one digit. With a radix of at most 16 a limb's product stays below 2^20: 0xFFFF * 16 +
  // 15 = 0xFFFFF leaves 0xFFFF and carries 0xF into a new limb. Leading zeros add no limb, so zero
  // is an empty list.
  void MultiplyAdd(unsigned factor, unsigned addend) {
    unsigned carry = addend;
    for (unsigned& limb : limbs_) {
      const unsigned product = limb * factor + carry;
      limb = product & 0xFFFFu;
      carry = product >> 16;
    }
    while (carry != 0) {
      limbs_.push_back(carry & 0xFFFFu);
      carry >>= 16;
    }
  }

  // Compared by its limbs, the highest first, with the limit written out the same way.
  bool AtMost(std::uint64_t limit) const {
    std::vector<unsigned> other;
    for (; limit != 0; limit >>= 16) other.push_back(static_cast<unsigned>(limit & 0xFFFFu));
    std::vector<unsigned> mine = limbs_;
    while (!mine.empty() && mine.back() == 0) mine.pop_back();
    // Neither list has a zero limb on top, so the longer one is the larger number.
    if (mine.size() != other.size()) return mine.size() < other.size();
    for (std::size_t i = mine.size(); i-- > 0;) {
      if (mine[i] != other[i]) return mine[i] < other[i];
    }
    return true;
  }

  std::uint64_t Value() const {  // only once AtMost has bounded it to 32 bits
    std::uint64_t value = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) value = value * 65536 + limbs_[i];
    return value;
  }

 private:
  std::vector<unsigned> limbs_;
};

// The search stops at the radix, so '8' after "&" gives -1 just as a blank or a letter outside the
// radix does.
int DigitOf(char c, int radix) {
  const std::string all = "0123456789ABCDEF";
  const std::string lower = "0123456789abcdef";
  for (int d = 0; d < radix; ++d) {
    if (c == all[d] || c == lower[d]) return d;
  }
  return -1;
}

// Needs at <= text.size(), or compare throws; at the very end it just finds no match.
bool StartsWith(const std::string& text, std::size_t at, const std::string& prefix) {
  return text.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

std::optional<std::int32_t> PlainStrToInt(const std::string& text) {
  if (text.size() > 255) return std::nullopt;

  // Blanks are skipped only here: "- 5" and "5 " fail later, as a blank is no digit.
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) at = at + 1;

  bool minus = false;
  if (StartsWith(text, at, "-")) {
    minus = true;
    at = at + 1;
  } else if (StartsWith(text, at, "+")) {
    at = at + 1;
  }

  // The longest prefix first: "0x" before a lone zero digit.
  int radix = 10;
  for (const auto& [prefix, prefix_radix] : {std::pair<std::string, int>{"0x", 16},
                                             {"0X", 16},
                                             {"$", 16},
                                             {"x", 16},
                                             {"X", 16},
                                             {"%", 2},
                                             {"&", 8}}) {
    if (StartsWith(text, at, prefix)) {
      radix = prefix_radix;
      at = at + prefix.size();
      break;
    }
  }

  const std::string digits = text.substr(at);
  if (digits.empty()) return std::nullopt;
  BigNatural magnitude;
  for (const char c : digits) {
    const int d = DigitOf(c, radix);
    if (d < 0) return std::nullopt;
    magnitude.MultiplyAdd(static_cast<unsigned>(radix), static_cast<unsigned>(d));
  }

  if (radix == 10) {
    // The negative side reaches one further: -2147483648 is read, 2147483648 is not.
    if (!magnitude.AtMost(minus ? 2147483648u : 2147483647u)) return std::nullopt;
    const std::int64_t value = static_cast<std::int64_t>(magnitude.Value());
    return static_cast<std::int32_t>(minus ? -value : value);
  }
  if (!magnitude.AtMost(4294967295u)) return std::nullopt;
  // A 32-bit pattern read as two's complement; a minus sign negates it modulo 2^32.
  std::int64_t pattern = static_cast<std::int64_t>(magnitude.Value());
  // "-$1" gives 4294967295, which the next line turns into -1; the remainder brings "-$0" back
  // from 2^32 to 0.
  if (minus) pattern = (4294967296 - pattern) % 4294967296;
  return static_cast<std::int32_t>(pattern >= 2147483648 ? pattern - 4294967296 : pattern);
}

}  // namespace fuzz
