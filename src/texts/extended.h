#pragma once

#include <cfloat>

namespace texts {

// S and its digits are computed in the x87 extended type: 64-bit significand, 15-bit exponent.
// A platform whose long double is anything else would silently show other digits.
static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended type");
static_assert(LDBL_MAX_EXP == 16384, "long double must have a 15-bit exponent");

using Extended = long double;

}  // namespace texts
