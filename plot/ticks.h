#pragma once

#include <string>
#include <vector>

namespace plot {

// An axis of a plot: its range, and the round values marked on it with their labels in plain
// decimal notation ("0.995", "10 000", "1 000 000"); values too large or too fine for that are
// written as a power of ten ("10⁻⁸", "2×10³⁰⁸"), never in exponent notation.
struct Tick {
  double value = 0;
  std::string label;
};

struct Axis {
  double low = 0;
  double high = 1;
  bool logarithmic = false;
  std::vector<Tick> ticks;

  // Where v lies on the axis, 0 at low and 1 at high (outside for values beyond them). Finite
  // for any finite v, even where high - low would overflow.
  [[nodiscard]] double Place(double v) const;
};

// A linear axis over [low, high] widened to round ticks 1, 2 or 5 times a power of ten apart,
// about `ticks` of them; whole steps only with `whole`. Any low and high: infinities are held to
// the largest doubles, NaN taken as 0.
[[nodiscard]] Axis LinearAxis(double low, double high, int ticks, bool whole = false);

// A logarithmic axis over [low, high] (both > 0) widened to whole powers of ten, one tick each,
// labelled "0.001" to "1000" and as powers of ten beyond ("10⁴", "10⁻⁵"); over more than seven
// decades as powers from 100 on. Without widen_high the axis ends at high itself, past its last
// tick.
[[nodiscard]] Axis LogAxis(double low, double high, bool widen_high = true);

// v in plain decimal notation with the given digits after the point, the digits before it
// grouped by three with a space from five digits on ("1000", "10 000").
[[nodiscard]] std::string Decimal(double v, int decimals);

// v to the given significant digits, in plain decimal notation from 0.0001 to below 10 000 000
// ("0.00316", "0.99992") and as a power of ten beyond ("1.41×10³⁰⁸").
[[nodiscard]] std::string Significant(double v, int digits);

}  // namespace plot
