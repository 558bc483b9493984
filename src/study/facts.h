#pragma once

// The study's contract with every front end, each fact written once: mcarea-cli, mcarea-plot and
// the Python module (which exports them) read them from here.
#include <cstdint>

#include "base/errors.h"

namespace study {

// The expected value of S: 9999 of the 20000 cells a point can fall in are hit cells.
inline constexpr std::int64_t kHitCells = 9999;
inline constexpr std::int64_t kCells = 20000;
inline constexpr double kExpectedEstimate = 0.9999;
static_assert(kExpectedEstimate == 2.0 * kHitCells / kCells);

// The points of a run that gives an estimate (N is a 32-bit integer; below 1 there is none).
inline constexpr std::int32_t kMinPoints = 1;
inline constexpr std::int32_t kMaxPoints = 2147483647;
// The sampling workers a request may ask for (0 asks for one per core).
inline constexpr int kMaxThreads = 256;
// The runs of a series.
inline constexpr std::int64_t kMaxRepeats = 1000000;

// A figure as the reports name it: its key in JSON and in a trace, its label on a --stats line.
struct Figure {
  const char* key;
  const char* label;
};
// A run's --stats lines after S, in order.
inline constexpr Figure kRunN{"N_value", "N"};
inline constexpr Figure kRunM{"M", "M"};
inline constexpr Figure kRunSeed{"seed", "seed"};
inline constexpr Figure kRunStandardError{"standard_error", "standard error"};
inline constexpr Figure kRunInterval{"ci95", "95% interval"};
inline constexpr Figure kRunDeviation{"deviation", "deviation"};
inline constexpr Figure kRunCellsHit{"cells_hit", "cells hit"};
inline constexpr Figure kTime{"seconds", "time"};
inline constexpr Figure kRunFigures[] = {
    kRunN, kRunM, kRunSeed, kRunStandardError, kRunInterval, kRunDeviation, kRunCellsHit, kTime};
// A series' summary: the runs, then the figures of RepeatSummary, then the time.
inline constexpr Figure kSeriesRuns{"runs", "runs"};
inline constexpr Figure kSummaryFigures[] = {{"mean", "mean"},
                                             {"standard_deviation", "standard deviation"},
                                             {"expected_sd", "expected standard deviation"},
                                             {"minimum", "minimum"},
                                             {"maximum", "maximum"},
                                             {"coverage", "coverage"}};
// The columns of a checkpoint row: a trace's, and the Python module's checkpoint array's.
inline constexpr const char* kCheckpointColumns[] = {
    "n", "M", "S", "standard_error", "ci95_low", "ci95_high", "deviation"};

// The classes of the errors a study and its front ends report.
using base::kEConvertError;
using base::kEInvalidOp;
using base::kEInvalidOperation;
inline constexpr const char* kSystemError = "SystemError";
inline constexpr const char* kPictureWriteError = "PictureWriteError";
inline constexpr const char* kStudyWriteError = "StudyWriteError";

}  // namespace study
