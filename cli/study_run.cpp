/*
 * Runs and reports the study of an estimate, for one run or for many. For a single run, TraceOf
 * turns the finished record into points and hits, which become the trace text and the plotter's
 * input. RunRepeated makes the first run through run::EstimationRun, takes N and the seed from its
 * record for the remaining runs, prints the results and only then plots. For a single run, a
 * record whose N is absent or below 1 gives an empty trace and an undefined interval and
 * deviation.
 */
#include "cli/study_run.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "base/errors.h"
#include "cli/batch_window.h"
#include "cli/json_report.h"
#include "cli/plot_launch.h"
#include "cli/repeat.h"
#include "cli/run_report.h"
#include "cli/statistics.h"
#include "cli/trace.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"
#include "run/estimation_run.h"
#include "texts/number_texts.h"

namespace cli {

namespace {

std::string PlotTitle(std::int64_t N, std::uint32_t seed, std::int64_t runs) {
  std::string title = "N = " + std::to_string(N);
  if (runs > 1)
    return title + ", " + std::to_string(runs) + " runs, seeds from " + std::to_string(seed);
  return title + ", seed " + std::to_string(seed);
}

}  // namespace

std::string StudyStatsLines(const run::RunRecord& record) {
  if (!record.n || *record.n < 1) {
    return "95% interval: undefined\ndeviation: undefined\ncells hit: " +
           std::to_string(record.cells_hit.value_or(0)) + "\n";
  }
  const EstimateSummary e = Summarize(record.m, *record.n);
  return "95% interval: " + StatsNumber(e.ci95_low) + " ... " + StatsNumber(e.ci95_high) +
         "\ndeviation: " + StatsNumber(e.deviation) +
         "\ncells hit: " + std::to_string(record.cells_hit.value_or(0)) + "\n";
}

const std::vector<std::int64_t>& TraceRequest() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls build nothing.
  static const std::vector<std::int64_t> points =
      CheckpointSeries(std::numeric_limits<std::int32_t>::max());
  return points;
}

RunTrace TraceOf(const run::RunRecord& record) {
  RunTrace trace;
  if (!record.n || *record.n < 1) return trace;
  const auto& request = TraceRequest();
  // The hits carry no n of their own: the i-th belongs to the i-th requested checkpoint, so
  // checkpoint_hits must be no longer than the request.
  trace.points.assign(request.begin(),
                      request.begin() + static_cast<std::ptrdiff_t>(record.checkpoint_hits.size()));
  trace.hits = record.checkpoint_hits;
  // N ends the trace exactly once: with N = 30 the checkpoints 1, 2, 5, 10, 20 are followed by 30
  // and M, while with N = 20 the last checkpoint already is N.
  if (trace.points.empty() || trace.points.back() != *record.n) {
    trace.points.push_back(*record.n);
    trace.hits.push_back(record.m);
  }
  return trace;
}

std::string WriteStudyFiles(const StudyOptions& study, const run::RunRecord& record) {
  const RunTrace trace = TraceOf(record);
  if (study.trace && *study.trace != "-") {
    // The format is dereferenced unchecked: apart from "-", ParseStudyFile accepts no name without
    // one.
    const std::string problem = WriteTextFile(
        *study.trace, TraceText(trace.points, trace.hits, *TraceFormatForFile(*study.trace)));
    if (!problem.empty()) return "cannot write " + *study.trace + ": " + problem;
  }
  // A trace without points also means that N may be absent, so this must come before *record.n is
  // read for the title.
  if (study.plot && trace.points.empty()) {
    return "cannot plot " + *study.plot + ": the run has no points";
  }
  if (study.plot) {
    const std::string problem =
        RunPlotter({"--title", PlotTitle(*record.n, record.seed.value_or(0), 1), "-", *study.plot},
                   TraceText(trace.points, trace.hits, TraceFormat::kCsv));
    if (!problem.empty()) return "cannot plot " + *study.plot + ": " + problem;
  }
  return {};
}

std::string TraceOnStandardOutput(const run::RunRecord& record, bool json) {
  const RunTrace trace = TraceOf(record);
  return TraceText(trace.points, trace.hits, json ? TraceFormat::kJsonLines : TraceFormat::kCsv);
}

int RunRepeated(const CliOptions& options, Output& out) {
  const auto start = std::chrono::steady_clock::now();
  std::int32_t N = 0, M = 0, I = 0;
  double X = 0, Y = 0;
  estimation::RunVariables v{N, M, I, X, Y};
  BatchWindow window(options.n_text);
  run::RunRecord record;
  try {
    run::EstimationRun(window, v, record);
  } catch (const base::Exception& e) {
    // A failed first run ends everything: no further runs, only the error and, with --json, a
    // report of what the record held by then.
    const RunError failure{e.ClassName(), base::WithFullStop(e.Message())};
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    out.Error(failure.message);
    if (options.json) out.Out(ReportJson(MakeReport(record, elapsed.count(), failure)) + "\n");
    return 1;
  }
  const std::chrono::duration<double> first_time = std::chrono::steady_clock::now() - start;
  const std::int64_t count = *options.study.repeat;
  const int workers = options.threads ? *options.threads : estimation::AvailableCores();
  const std::uint32_t seed = record.seed.value_or(0);
  // Unsigned addition wraps, so seed 4294967295 is followed by 0. With --repeat 1 the count passed
  // is 0, as the first run is already made.
  std::vector<SeededRun> runs =
      RunSeeded(static_cast<std::uint32_t>(seed + 1), count - 1, *record.n, workers);
  runs.insert(runs.begin(), SeededRun{seed, record.m, record.cells_hit.value_or(0), record.workers,
                                      first_time.count()});

  std::vector<std::int64_t> hits;
  hits.reserve(runs.size());
  std::string text;
  for (const SeededRun& one : runs) {
    hits.push_back(one.hits);
    run::RunRecord r;
    r.n_text = record.n_text;
    r.n = record.n;
    r.m = static_cast<std::int32_t>(one.hits);
    r.s = estimation::Estimate(r.m, *r.n);
    r.s_text = texts::FloatToStr(*r.s);
    r.seed = one.seed;
    r.workers = one.workers;
    r.cells_hit = one.cells_hit;
    text += options.json ? ReportJson(MakeReport(r, one.seconds, std::nullopt)) : *r.s_text;
    text += '\n';
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Below one point an estimate says nothing about the area: the summary then only counts.
  const bool defined = *record.n >= 1;
  // With N below 1 no hits are passed, and the figures that come back are not printed: null or
  // "undefined" takes their place.
  const RepeatSummary summary =
      SummarizeRuns(defined ? hits : std::vector<std::int64_t>{}, *record.n);
  const std::pair<const char*, double> figures[] = {
      {"mean", summary.mean},
      {"standard_deviation", summary.standard_deviation},
      {"minimum", summary.minimum},
      {"maximum", summary.maximum},
      {"coverage", summary.coverage}};
  // JSON ends with the summary line even without --stats, and wins when both are set; plain text
  // has a summary only with --stats.
  if (options.json) {
    // Appended piece by piece: GCC 12 for i686 warns (-Wrestrict) about the one long sum.
    text += R"({"format":)";
    text += std::to_string(kReportFormat);
    text += R"(,"summary":{"runs":)";
    text += std::to_string(count);
    for (const auto& [name, value] : figures) {
      text += ",\"";
      text += name;
      text += "\":";
      text += defined ? JsonNumber(value) : "null";
    }
    text += R"(,"seconds":)" + JsonNumber(elapsed.count()) + "}}\n";
  } else if (options.stats) {
    text += "runs: " + std::to_string(count) + '\n';
    for (const auto& [name, value] : figures) {
      std::string label = name;
      std::replace(label.begin(), label.end(), '_', ' ');
      text += label;
      text += ": ";
      text += defined ? StatsNumber(value) : "undefined";
      text += '\n';
    }
    text += "time: " + StatsNumber(elapsed.count()) + " s\n";
  }
  // Printed before plotting, so a plotter that fails changes the exit status to 1 but loses no
  // results.
  out.Out(text);

  if (options.study.plot && *record.n < 1) {
    out.Error("cannot plot " + *options.study.plot + ": the runs have no points");
    return 1;
  }
  if (options.study.plot) {
    std::string values;
    // One S per line, computed again from the hits and written by JsonNumber, not taken from the
    // printed s_text.
    for (const std::int64_t M : hits) values += JsonNumber(Summarize(M, *record.n).s) + '\n';
    const std::string problem = RunPlotter(
        {"--histogram", "--title", PlotTitle(*record.n, seed, count), "-", *options.study.plot},
        values);
    if (!problem.empty()) {
      out.Error("cannot plot " + *options.study.plot + ": " + problem);
      return 1;
    }
  }
  return 0;
}

}  // namespace cli
