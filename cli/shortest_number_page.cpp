#include "cli/shortest_number.h"

// The page's standard library prints no double by std::to_chars: the digits are searched for.
namespace cli {

std::string ShortestScientific(double value) {
  return ShortestScientificBySearch(value);
}

}  // namespace cli
