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
Run ReportOf(run::Outcome outcome) {
  Run r;
  static_cast<run::Outcome&>(r) = std::move(outcome);
  if (!r.status) {
    r.status =
        base::Error{r.status.Failure().class_name, base::WithFullStop(r.status.Failure().message)};
  }
  if (r.s) r.s_value = ToDouble(*r.s);
  if (r.n && *r.n >= 1 && r.m) r.estimate = Summarize(*r.m, *r.n);
  return r;
}

// The single run of a request, or the first of its series.
base::Result<Run> FirstRun(const Request& request, bool picture) {
  const std::optional<std::uint32_t> seed =
      request.seed ? request.seed : platform::SystemRandomWord();
  if (!seed) return base::Error{"SystemError", "no seed: the system's random source failed"};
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

base::Result<SeriesResult> RunSeries(const Request& request, const RepeatSink& sink) {
  const auto start = Clock::now();
  SeriesResult result;
  result.first = MCAREA_TRY(FirstRun(request, false));
  Run& first = result.first;
  if (!first.status) return result;
  // The first run's time, as a single run's, is measured from the start of the series.
  first.seconds = SecondsSince(start);

  const std::int32_t n = *first.n;
  result.runs = request.repeats;
  result.hits.reserve(static_cast<std::size_t>(request.repeats));
  const auto take = [&](const Run& r) {
    result.hits.push_back(*r.m);
    if (sink) {
      sink(r);
    } else {
      result.repeats.push_back(r);
    }
  };
  take(first);
  run::SeriesRequest series;
  series.first_seed = *first.seed + 1;
  series.count = request.repeats - 1;
  series.n = n;
  series.n_text = first.n_text;
  series.separator = request.separator;
  series.threads = request.threads;
  series.stop = request.stop;
  if (request.progress) series.points_done = &request.progress->points_done;
  run::RunSeries(series, [&](std::int64_t, const run::Outcome& outcome) {
    if (request.progress) request.progress->runs_done.fetch_add(1, std::memory_order_relaxed);
    take(ReportOf(outcome));
  });
  result.seconds = SecondsSince(start);
  // Below one point an estimate says nothing about the area: the summary then only counts.
  if (n < 1) return result;
  result.summary = SummarizeRuns(result.hits, n);
  result.estimates.reserve(result.hits.size());
  for (const std::int32_t M : result.hits) result.estimates.push_back(Summarize(M, n).s);
  return result;
}

}  // namespace study
