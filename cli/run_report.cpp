/*
 * Builds the report of one run from its record, filling in only what the record supports.
 * Statistics come from Summarize and are left unset below one point, where StandardErrorText says
 * "undefined".
 */
#include "cli/run_report.h"

#include <utility>

#include "cli/statistics.h"

namespace cli {

namespace {

// The standard error of S = 2M/N, defined for N >= 1.
std::optional<double> StandardErrorValue(std::int32_t M, std::int32_t N) {
  if (N < 1) return std::nullopt;
  return Summarize(M, N).standard_error;
}

}  // namespace

std::string StandardErrorText(std::int32_t M, std::int32_t N) {
  const std::optional<double> value = StandardErrorValue(M, N);
  return value ? StatsNumber(*value) : "undefined";
}

RunReport MakeReport(const run::RunRecord& record, double seconds, std::optional<RunError> error) {
  RunReport report;
  report.n_text = record.n_text;
  report.n_value = record.n;
  report.seed = record.seed;
  report.seconds = seconds;
  report.threads = static_cast<unsigned>(record.workers);
  report.error = std::move(error);
  // Without N the report ends here, with the text of N, seed, time, threads and error but no
  // results.
  if (!record.n) return report;
  report.m = record.m;
  report.standard_error = StandardErrorValue(record.m, *record.n);
  report.cells_hit = record.cells_hit;
  if (*record.n >= 1) {
    const EstimateSummary summary = Summarize(record.m, *record.n);
    report.ci95_low = summary.ci95_low;
    report.ci95_high = summary.ci95_high;
  }
  report.s_text = record.s_text;
  if (record.s) {
    report.s_value = ToDouble(*record.s);
    // The deviation needs both a value of S and at least one point; for N = 0 it stays unset even
    // when S is present.
    if (*record.n >= 1) report.deviation = *report.s_value - kExpectedEstimate;
  }
  return report;
}

}  // namespace cli
