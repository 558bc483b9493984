#pragma once

#include <cstdint>
#include <string>

#include "base/extended.h"

namespace texts {

using base::Extended;

// The value of a typed N, or EConvertError with the text quoted exactly.
std::int32_t StrToInt(const std::string& text);

// The text of S as the label shows it, with the process-wide decimal separator.
std::string FloatToStr(Extended value);
std::string FloatToStr(Extended value, const std::string& separator);

// The decimal separator: one character (UTF-8, possibly several bytes), set once at start-up
// before any window exists; "." until then.
const std::string& DecimalSeparator();
void SetDecimalSeparator(std::string separator);

}  // namespace texts
