#include "study/study.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/errors.h"
#include "platform/system_random.h"
#include "study/hit_colours.h"

namespace study {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The run's outcome as it is reported: the error's message as the user reads it, and the
// figures of the estimate for N >= 1.
Run ReportOf(run::Outcome outcome, bool figures = true) {
  Run r;
  static_cast<run::Outcome&>(r) = std::move(outcome);
  if (!r.status) {
    r.status =
        base::Error{r.status.Failure().class_name, base::WithFullStop(r.status.Failure().message)};
  }
  if (!figures) return r;
  if (r.s) r.s_value = ToDouble(*r.s);
  if (r.n && *r.n >= 1 && r.m) r.estimate = Summarize(*r.m, *r.n);
  return r;
}

// The single run of a request, or the first of its series.
base::Result<Run> FirstRun(const Request& request, bool picture) {
  const std::optional<std::uint32_t> seed =
      request.seed ? request.seed : platform::SystemRandomWord();
  if (!seed) return base::Error{kSystemError, "no seed: the system's random source failed"};
  run::Request r;
  r.n = request.n_text;
  r.seed = run::FixedSeed{*seed};
  r.picture = picture;
  r.dots = request.hits_in_colour;
  r.checkpoints = request.checkpoints;
  r.separator = request.separator;
  r.threads = request.threads;
  r.stop = request.stop;
  if (Progress* progress = request.progress) {
    progress->runs_total = request.repeats;
    r.points_done = &progress->points_done;
    r.n_read = [progress, runs = std::max<std::int64_t>(1, request.repeats)](std::int32_t n) {
      progress->points_total = std::max(0, n) * runs;
    };
  }
  Run first = ReportOf(run::EstimationRun(r));
  if (request.progress && request.repeats >= 1) request.progress->runs_done = 1;
  return first;
}

}  // namespace

base::Result<SingleResult> RunStudy(const Request& request) {
  SingleResult result;
  result.run = MCAREA_TRY(FirstRun(request, true));
  const Run& run = result.run;
  if (request.hits_in_colour && run.picture) {
    result.colour_picture = std::make_shared<picture::TBitmap>(ColourHits(*run.picture, run.dots));
  }
  return result;
}

namespace {

// A series: its first run as a single run, the others by the batch entry, each handed to the
// sink in seed order, or rendered on the workers for the writer.
base::Result<SeriesResult> Series(const Request& request, const RepeatSink* sink,
                                  const RepeatWriter* writer) {
  const auto start = Clock::now();
  SeriesResult result;
  result.first = MCAREA_TRY(FirstRun(request, false));
  Run& first = result.first;
  if (!first.status) return result;
  // The first run's time, as a single run's, is measured from the start of the series.
  first.seconds = SecondsSince(start);

  const std::int32_t n = *first.n;
  const auto count = static_cast<std::size_t>(request.repeats);
  result.runs = request.repeats;
  result.hits.assign(count, 0);
  result.hits[0] = *first.m;
  const bool keep = sink == nullptr && writer == nullptr;
  const bool render = writer != nullptr && writer->render;
  if (keep) {
    result.repeats.resize(count);
    result.repeats[0] = first;
  } else if (sink != nullptr) {
    if (*sink) (*sink)(first);
  } else {
    std::string text;
    if (render) writer->render(first, text);
    if (writer->write) writer->write(text);
  }
  run::SeriesRequest series;
  series.first_seed = *first.seed + 1;
  series.count = request.repeats - 1;
  series.n = n;
  series.n_text = first.n_text;
  series.s_texts = request.repeat_texts;
  series.cells_hit = request.repeat_cells;
  series.separator = request.separator;
  series.threads = request.threads;
  series.stop = request.stop;
  if (request.progress) series.points_done = &request.progress->points_done;
  run::SeriesSink batches;
  batches.deliver_outcomes = sink != nullptr;
  // On the workers: the hits, and the reports the writer renders or the result keeps.
  batches.prepare = [&](run::SeriesBatch& batch) {
    for (std::size_t k = 0; k < batch.outcomes.size(); ++k) {
      const auto i = static_cast<std::size_t>(batch.first_index) + 1 + k;
      result.hits[i] = *batch.outcomes[k].m;
      if (render) writer->render(ReportOf(batch.outcomes[k], writer->figures), batch.text);
      if (keep) result.repeats[i] = ReportOf(std::move(batch.outcomes[k]));
    }
    if (request.progress) {
      request.progress->runs_done.fetch_add(static_cast<std::int64_t>(batch.outcomes.size()),
                                            std::memory_order_relaxed);
    }
  };
  // In seed order: the sink's runs, the writer's text.
  batches.deliver = [&](run::SeriesBatch& batch) {
    if (sink != nullptr && *sink) {
      for (run::Outcome& outcome : batch.outcomes) (*sink)(ReportOf(std::move(outcome)));
    }
    if (writer != nullptr && writer->write) writer->write(batch.text);
  };
  run::RunSeries(series, batches);
  result.seconds = SecondsSince(start);
  // Stopped early, the result is incomplete and goes unread: no summary of it.
  if (request.stop && request.stop->load(std::memory_order_relaxed)) return result;
  // Below one point an estimate says nothing about the area: the summary then only counts.
  if (n < 1) return result;
  result.summary = SummarizeRuns(result.hits, n);
  result.estimates.reserve(result.hits.size());
  for (const std::int32_t M : result.hits) result.estimates.push_back(EstimateValue(M, n));
  return result;
}

}  // namespace

base::Result<SeriesResult> RunSeries(const Request& request, const RepeatSink& sink) {
  return Series(request, sink ? &sink : nullptr, nullptr);
}

base::Result<SeriesResult> RunSeries(const Request& request, const RepeatWriter& writer) {
  return Series(request, nullptr, &writer);
}

}  // namespace study
