#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/common/escape.h"
#include "study/study.h"

namespace cli {

// The shortest decimal that reads back as the same double; null when it is not finite.
std::string JsonNumber(double value);

// The version of each kind of line's layout, its first key: raised whenever a key of that kind
// is added, removed or changes its meaning (docs/mcarea-cli.schema.json describes the current
// ones). A run's report; the summary of a series (3: expected_sd and study_error added); a trace
// row in JSON Lines (3: the first with a format).
inline constexpr int kReportFormat = 2;
inline constexpr int kSummaryFormat = 3;
inline constexpr int kTraceFormat = 3;

// An error as a JSON object {"class": ..., "message": ...}; null when there is none.
std::string ErrorJson(const base::Status& status);

// The report of one run as one JSON object on one line, keys in a fixed order; absent values
// are written as null. Beside the run's own error, the picture's and the study files'.
std::string ReportJson(const study::Run& run, const base::Status& picture_written = {},
                       const base::Status& study_written = {});

}  // namespace cli
