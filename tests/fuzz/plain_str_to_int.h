#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fuzz {

// A second reading of a typed N, written apart from the program's and as plainly as possible:
// the text is cut into blanks, sign, prefix and digits, the digits are accumulated into an
// unbounded integer, and only then is the range looked at. Empty when the text is invalid.
std::optional<std::int32_t> PlainStrToInt(const std::string& text);

}  // namespace fuzz
