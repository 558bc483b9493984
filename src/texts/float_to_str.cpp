/*
 * Both overloads end in FloatText<Extended>::Of; the shorter one reads the process-wide separator
 * at each call.
 */
#include <string>

#include "texts/float_text.h"
#include "texts/number_texts.h"

namespace texts {

std::string FloatToStr(Extended value) {
  return FloatToStr(value, DecimalSeparator());
}

std::string FloatToStr(Extended value, const std::string& separator) {
  return FloatText<Extended>::Of(value, separator);
}

}  // namespace texts
