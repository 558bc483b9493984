/*
 * Both functions let std::to_chars fill a stack buffer and cut the string at the pointer it
 * returns, because it writes no terminating zero.
 */
#include "cli/shortest_number.h"

#include <charconv>

namespace cli {

std::string ShortestScientific(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  return std::string(text, result.ptr);
}

std::string GeneralNumber(double value, int precision) {
  char text[64];
  const auto made =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  return std::string(text, made.ptr);
}

}  // namespace cli
