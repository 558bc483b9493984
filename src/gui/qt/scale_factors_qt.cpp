// Whole scale factors: at 1.5 the 200 x 200 picture would double some rows and not others. The
// toolkit rounds the factor it derives from the screen's dpi as it is told, but takes the
// factors set in its environment as they are.
#include "gui/qt/scale_factors_qt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace gui::ws {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// One factor, "NAME=F" or "F".
std::string WholeFactor(std::string_view part) {
  const std::size_t equals = part.rfind('=');
  const std::string_view name = equals == std::string_view::npos ? "" : part.substr(0, equals + 1);
  std::string_view number = Trimmed(part.substr(name.size()));
  if (number.starts_with('+')) number.remove_prefix(1);
  double factor = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), factor);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(factor) ||
      !(factor > 0)) {
    return std::string(part);
  }
  char whole[32];
  const auto written = std::to_chars(whole, whole + sizeof whole, std::max(1.0, std::floor(factor)),
                                     std::chars_format::fixed, 0);
  if (written.ec != std::errc()) return std::string(part);  // beyond any screen: as it is
  return std::string(name) + std::string(whole, written.ptr);
}

void Rewrite(const char* variable) {
  const char* value = std::getenv(variable);
  if (value) setenv(variable, WholeScaleFactors(value).c_str(), 1);
}

}  // namespace

std::string WholeScaleFactors(std::string_view setting) {
  std::string result;
  for (std::size_t start = 0;;) {
    const std::size_t end = setting.find(';', start);
    result += WholeFactor(setting.substr(start, end - start));
    if (end == std::string_view::npos) return result;
    result += ';';
    start = end + 1;
  }
}

void KeepScaleFactorsWhole() {
  Rewrite("QT_SCALE_FACTOR");
  Rewrite("QT_SCREEN_SCALE_FACTORS");
  // It would win over the rounding down that the widget set asks for.
  unsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
}

}  // namespace gui::ws
