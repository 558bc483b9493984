#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The options for studying the estimate: the trace of a run's convergence, repeated runs, their
// plot and the picture with hits and misses in colour.
struct StudyOptions {
  std::optional<std::string> trace;  // a .csv or .jsonl file, or "-" for standard output
  std::optional<std::int64_t> repeat;
  std::optional<std::string> plot;  // a .svg or .png file
  bool hits_in_colour = false;
};

inline constexpr std::uint64_t kMaxRepeat = 1000000;

// Whether an option of these needs a value (--trace, --repeat and --plot do).
bool StudyOptionTakesValue(std::string_view name);

// Takes --trace or --plot with its file name; returns what is wrong with it, or an empty string.
std::string ParseStudyFile(std::string_view name, const std::string& value, StudyOptions& study);

// What is wrong with these options together with the others, or an empty string.
std::string CheckStudyOptions(const StudyOptions& study, const std::optional<std::string>& picture,
                              bool stats);

}  // namespace cli
