#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "study/study.h"

namespace cli {

enum class TraceFormat { kCsv, kJsonLines };

// The format a trace file name asks for: .csv or .jsonl (case ignored).
std::optional<TraceFormat> TraceFormatForFile(const std::string& path);

// The trace of a run: one row per checkpoint n with M, the hits among the first n points, and
// what they say about the estimate (n, M, S, standard_error, ci95_low, ci95_high, deviation).
// CSV starts with a header line; JSON Lines has one object per row, its layout's version first.
std::string TraceText(std::span<const study::Checkpoint> checkpoints, TraceFormat format);

// The rows of a trace with `per_decade` checkpoints a decade (study::CheckpointSeries) out of a
// run's checkpoints of a series that holds them, such as the denser one a plot asks for.
std::vector<study::Checkpoint> TraceRows(std::span<const study::Checkpoint> checkpoints,
                                         int per_decade);

}  // namespace cli
