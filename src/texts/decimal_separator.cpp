/*
 * Keeps the process-wide separator in one function-local string, handed out by reference; setting
 * an empty one restores ".".
 */
#include <utility>

#include "texts/number_texts.h"

namespace texts {

namespace {
std::string& Separator() {
  static std::string separator = ".";
  return separator;
}
}  // namespace

const std::string& DecimalSeparator() {
  return Separator();
}

void SetDecimalSeparator(std::string separator) {
  Separator() = separator.empty() ? std::string(".") : std::move(separator);
}

}  // namespace texts
