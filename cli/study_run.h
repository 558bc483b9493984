#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/output.h"
#include "run/run_record.h"

namespace cli {

// The checkpoints a traced run asks for: the 1-2-5 series through the largest N.
const std::vector<std::int64_t>& TraceRequest();

// A finished run's trace: its checkpoints within N, then N itself, and the hits at each.
struct RunTrace {
  std::vector<std::int64_t> points;
  std::vector<std::int64_t> hits;
};
RunTrace TraceOf(const run::RunRecord& record);

// The lines --stats adds for the study of the estimate: the 95% interval, the deviation from
// the expected value and the cells hit.
std::string StudyStatsLines(const run::RunRecord& record);

// Writes the trace file and the plot a single run was asked for; returns what went wrong, or an
// empty string. The trace for standard output is left to the caller.
std::string WriteStudyFiles(const StudyOptions& study, const run::RunRecord& record);

// The whole of mcarea-cli --repeat: the first run as the single run makes it (so that N is read
// and the seed drawn as always), the others on every worker; returns the exit status.
int RunRepeated(const CliOptions& options, Output& out);

// The trace as --trace - prints it: CSV, or JSON Lines when the report is JSON too.
std::string TraceOnStandardOutput(const run::RunRecord& record, bool json);

}  // namespace cli
