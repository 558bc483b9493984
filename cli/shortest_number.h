#pragma once

#include <string>

namespace cli {

// The shortest digits that read back as the same finite double, in scientific form as
// std::to_chars writes it (-3.42e-04, 1e+21); of several such, the nearest to the value.
std::string ShortestScientific(double value);

// The same digits found by trying 1, 2, ... 17 significant digits with the C library's correctly
// rounded printing and reading: for a standard library whose std::to_chars has no doubles (the
// page's build uses it as ShortestScientific).
std::string ShortestScientificBySearch(double value);

// The value with `precision` significant digits as printf's %.{precision}g writes it in the C
// locale, whatever the process's locale.
std::string GeneralNumber(double value, int precision);

}  // namespace cli
