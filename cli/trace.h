#pragma once

#include <optional>
#include <span>
#include <string>

#include "study/study.h"

namespace cli {

enum class TraceFormat { kCsv, kJsonLines };

// The format a trace file name asks for: .csv or .jsonl (case ignored).
std::optional<TraceFormat> TraceFormatForFile(const std::string& path);

// The trace of a run: one row per checkpoint n with M, the hits among the first n points, and
// what they say about the estimate (n, M, S, standard_error, ci95_low, ci95_high, deviation).
// CSV starts with a header line; JSON Lines has one object per row.
std::string TraceText(std::span<const study::Checkpoint> checkpoints, TraceFormat format);

}  // namespace cli
