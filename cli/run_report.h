#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/json_report.h"
#include "run/run_record.h"

namespace cli {

// The standard error of S = 2M/N as --stats prints it: six significant digits, or "undefined"
// for N < 1.
std::string StandardErrorText(std::int32_t M, std::int32_t N);

// What the batch front end reports of one run: the run's record, its wall time and the error
// that ended it, if one did. M and the standard error count once N was read.
RunReport MakeReport(const run::RunRecord& record, double seconds, std::optional<RunError> error);

}  // namespace cli
