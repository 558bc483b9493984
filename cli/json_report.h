#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// A JSON string literal of any bytes: valid UTF-8 is kept, each ill-formed sequence becomes one
// U+FFFD (maximal subparts, as decoders replace them), and control characters are escaped, so
// that the result is valid JSON and prints safely on a terminal.
std::string JsonString(std::string_view bytes);

// The same text for a terminal, without the quotes: controls and line separators escaped as
// JsonString escapes them, each ill-formed sequence shown as U+FFFD.
std::string TerminalText(std::string_view bytes);

// The shortest decimal that reads back as the same double; null when it is not finite.
std::string JsonNumber(double value);

struct RunError {
  std::string class_name;
  std::string message;
};

// Everything one run of the batch front end tells a script; absent values are written as null.
struct RunReport {
  std::string n_text;                    // the text given for N, as typed
  std::optional<std::int32_t> n_value;   // N as read from that text
  std::optional<std::int32_t> m;         // the number of hits
  std::optional<std::string> s_text;     // S exactly as the window shows it
  std::optional<double> s_value;         // S as a number
  std::optional<std::uint32_t> seed;     // the seed the run drew from
  std::optional<double> standard_error;  // of S, defined for N >= 1
  std::optional<double> ci95_low;        // the 95% interval of S, defined for N >= 1
  std::optional<double> ci95_high;
  std::optional<double> deviation;        // S - 0.9999, S's distance from its expected value
  std::optional<int> cells_hit;           // the distinct cells that hold a dot, of 20000
  double seconds = 0;                     // the run's wall time
  unsigned threads = 1;                   // sampling workers the run used
  std::optional<RunError> error;          // why the run failed
  std::optional<RunError> picture_error;  // why the picture could not be written
  std::optional<RunError> study_error;    // why the trace or the plot could not be made
};

// The version of the report's layout, its first key: raised whenever a key is added, removed or
// changes its meaning (docs/mcarea-cli.schema.json describes the current one).
inline constexpr int kReportFormat = 2;

// One JSON object on one line, keys in a fixed order.
std::string ReportJson(const RunReport& report);

}  // namespace cli
