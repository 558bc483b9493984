#include <cstdio>

#include "cli/shortest_number.h"

// The page's standard library prints no double by std::to_chars: the shortest digits are
// searched for, and printf (whose locale there is always C's) gives the general form.
namespace cli {

std::string ShortestScientific(double value) {
  return ShortestScientificBySearch(value);
}

std::string GeneralNumber(double value, int precision) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", precision, value);
  return text;
}

}  // namespace cli
