#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/shortest_number.h"

namespace cli {
namespace {

std::string Scientific(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  return text;
}

bool ReadsBack(const std::string& text, double value) {
  return std::strtod(text.c_str(), nullptr) == value;
}

// The decimal one unit of the last digit further from zero: 9.9e-05 gives 1.0e-04.
std::string OneUnitFurther(const std::string& text) {
  const bool negative = text[0] == '-';
  const std::size_t e = text.find('e');
  int exponent = static_cast<int>(std::strtol(text.c_str() + e + 1, nullptr, 10));
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    // As many digits as before, one power of ten higher.
    digits.assign(digits.size(), '0');
    digits[0] = '1';
    ++exponent;
  } else {
    ++digits[i - 1];
  }
  std::string out = negative ? "-" : "";
  out += digits[0];
  if (digits.size() > 1) {
    // Appended piece by piece: GCC 12 warns falsely of an overlap in "." + string.
    out += '.';
    out.append(digits, 1);
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + tail;
}

}  // namespace

std::string ShortestScientificBySearch(double value) {
  int exponent = 0;
  // Only at a power of two is the gap below the value half the gap above it: there the nearest
  // decimal of some length may miss while the next one further from zero reads back.
  const bool power_of_two = std::frexp(std::fabs(value), &exponent) == 0.5;
  for (int digits = 1; digits < 17; ++digits) {
    std::string nearest = Scientific(value, digits);
    if (ReadsBack(nearest, value)) return nearest;
    if (power_of_two) {
      std::string further = OneUnitFurther(nearest);
      if (ReadsBack(further, value)) return further;
    }
  }
  return Scientific(value, 17);
}

}  // namespace cli
