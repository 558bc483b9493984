#pragma once

#include <QtCore/QSize>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/common/option_table.h"

namespace plot {

// The class of the errors below: the command line is wrong.
inline constexpr const char* kUsageError = options::kUsageError;

inline constexpr int kSmallestSide = 200, kLargestSide = 4000;  // units
inline constexpr int kLargestScale = 8;                         // a PNG's pixels per unit

struct Options {
  bool help = false;
  bool version = false;
  bool histogram = false;
  std::optional<std::string> title;
  std::optional<QSize> size;
  std::optional<int> scale;
  std::optional<std::int64_t> points;
  std::string input;
  std::string output;
  bool png = false;  // else SVG, by OUTPUT's extension

  QSize Size() const { return size.value_or(QSize(960, 540)); }
  int Scale() const { return scale.value_or(2); }
};

using OptionRow = options::Row<Options>;

// The options in the order --help shows them.
std::span<const OptionRow> OptionTable();

// Reads the command line: each option at most once, its value as the next argument or after
// "=". A wrong command line gives the reason.
[[nodiscard]] base::Result<Options> ParseOptions(const std::vector<std::string>& args);

// The usage line and --help's text, made from the table.
const std::string& Usage();
const std::string& Help();
extern const char* const kVersion;  // the one line --version prints

}  // namespace plot
