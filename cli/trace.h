#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cli {

enum class TraceFormat { kCsv, kJsonLines };

// The format a trace file name asks for: .csv or .jsonl (case ignored).
std::optional<TraceFormat> TraceFormatForFile(const std::string& path);

// The trace of a run: one row per checkpoint n with M, the hits among the first n points, and
// what they say about the estimate (n, M, S, standard_error, ci95_low, ci95_high, deviation).
// CSV starts with a header line; JSON Lines has one object per row.
std::string TraceText(std::span<const std::int64_t> points, std::span<const std::int64_t> hits,
                      TraceFormat format);

// Writes text to a file; empty on success, else what went wrong.
std::string WriteTextFile(const std::string& path, const std::string& text);

}  // namespace cli
