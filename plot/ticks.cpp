#include "plot/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace plot {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

// Exponents as superscript digits, in UTF-8.
std::string Superscript(int exponent) {
  static const char* const kDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string text = exponent < 0 ? "⁻" : "";
  const std::string digits = std::to_string(std::abs(exponent));
  for (const char d : digits) text += kDigits[d - '0'];
  return text;
}

// m × 10^e, with the mantissa's digits that the step between ticks needs.
std::string PowerForm(double v, int step_exponent) {
  if (v == 0) return "0";
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  char form[64];  // the C library's exponent form, "-1.5e+308", taken apart
  std::snprintf(form, sizeof form, "%.*e", std::clamp(exponent - step_exponent, 0, 15), v);
  std::string text = form;
  const std::size_t e = text.find('e');
  const auto power = static_cast<int>(std::strtol(text.c_str() + e + 1, nullptr, 10));
  text.erase(e);
  const bool negative = text.front() == '-';
  if (negative) text.erase(0, 1);
  return (negative ? "−" : "") + (text == "1" ? std::string() : text + "×") + "10" +
         Superscript(power);
}

// The label of a tick value on an axis whose ticks are 10^step_exponent apart (times 1, 2 or 5).
std::string Label(double v, int step_exponent) {
  const double magnitude = std::fabs(v);
  if (magnitude >= 1e15 || step_exponent < -9) return PowerForm(v, step_exponent);
  std::string text = Decimal(v, std::max(0, -step_exponent));
  if (text.front() == '-') text.replace(0, 1, "−");  // the minus sign, as in print
  return text;
}

}  // namespace

double Axis::Place(double v) const {
  if (logarithmic) return (std::log10(v) - std::log10(low)) / (std::log10(high) - std::log10(low));
  const double half_span = high / 2 - low / 2;
  if (!(half_span > 0)) return 0.5;
  return (v / 2 - low / 2) / half_span;
}

std::string Decimal(double v, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 20), v);
  std::string text = buffer;
  if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) {
    if (text.front() == '-') text.erase(0, 1);  // no "-0.000"
  }
  const std::size_t start = text.front() == '-' ? 1 : 0;
  std::size_t point = text.find('.');
  if (point == std::string::npos) point = text.size();
  if (point - start < 5) return text;
  std::string grouped = text.substr(0, start);
  for (std::size_t at = start; at < point; ++at) {
    if (at > start && (point - at) % 3 == 0) grouped += ' ';
    grouped += text[at];
  }
  return grouped + text.substr(point);
}

std::string Significant(double v, int digits) {
  if (v == 0) return "0";
  // The exponent of v once rounded to those digits (0.99999999 to 3 digits is 1.00, not 1.000).
  char form[64];
  std::snprintf(form, sizeof form, "%.*e", std::clamp(digits - 1, 0, 16), v);
  const auto exponent = static_cast<int>(std::strtol(std::strchr(form, 'e') + 1, nullptr, 10));
  std::string text = exponent >= -4 && exponent < 7 ? Decimal(v, std::max(0, digits - 1 - exponent))
                                                    : PowerForm(v, exponent - digits + 1);
  if (text.front() == '-') text.replace(0, 1, "−");
  return text;
}

Axis LinearAxis(double low, double high, int ticks, bool whole) {
  Axis axis;
  // A range beyond the doubles (an overflowing sum of the caller's) is held to them.
  const auto finite = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kMax, kMax); };
  low = finite(low), high = finite(high);
  if (!(low <= high)) std::swap(low, high);
  // The step: 1, 2 or 5 times a power of ten, from half the span so that it cannot overflow.
  double half_span = high / 2 - low / 2;
  const double magnitude = std::max({std::fabs(low), std::fabs(high), 1e-300});
  if (half_span < magnitude * 1e-12) half_span = std::max(magnitude * 1e-12, whole ? 0.5 : 1e-12);
  const double raw = 2 * (half_span / std::max(1, ticks - 1));
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double unit = std::pow(10.0, exponent);
  double step = unit;
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * unit;
    if (step >= raw * 0.999) break;
  }
  if (step >= 10 * unit) ++exponent;
  if (whole && step < 1) step = 1, exponent = 0;
  if (!std::isfinite(step)) step = kMax, exponent = 308;
  // The range widened to whole steps where that stays finite.
  double first = std::floor(low / step), last = std::ceil(high / step);
  if (first * step > low) --first;  // a quotient that rounded, or fell below the smallest double
  if (last * step < high) ++last;
  axis.low = std::isfinite(first * step) ? first * step : low;
  axis.high = std::isfinite(last * step) ? last * step : high;
  if (axis.high == axis.low) axis.high = axis.low + step;
  for (int i = 0; first + i <= last && i < 100; ++i) {
    const double v = (first + i) * step;
    if (!std::isfinite(v) || v < axis.low || v > axis.high) continue;
    axis.ticks.push_back({v, Label(v, exponent)});
  }
  return axis;
}

Axis LogAxis(double low, double high, bool widen_high) {
  Axis axis;
  axis.logarithmic = true;
  const int first = static_cast<int>(std::floor(std::log10(std::max(low, 1e-300)) + 1e-9));
  const double top = std::log10(std::max(high, 1e-300));
  int last = static_cast<int>(widen_high ? std::ceil(top - 1e-9) : std::floor(top + 1e-9));
  if (last <= first) last = first + 1;
  axis.low = std::pow(10.0, first);
  axis.high = widen_high || high < std::pow(10.0, last) ? std::pow(10.0, last) : high;
  // Plain from 0.001 to 1000; over many decades, where the labels stand close, powers from 100.
  const int plain_to = last - first > 7 ? 1 : 3;
  for (int e = first; e <= last; ++e) {
    const double v = std::pow(10.0, e);
    axis.ticks.push_back(
        {v, e >= -3 && e <= plain_to ? Label(v, std::min(e, 0)) : PowerForm(v, e)});
  }
  return axis;
}

}  // namespace plot
