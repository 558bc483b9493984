#include "study/study.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <utility>

#include "base/errors.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"
#include "platform/system_random.h"
#include "run/estimation_run.h"
#include "study/batch_window.h"
#include "texts/number_texts.h"

namespace study {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What is reported of a run once its record is known: M and the figures count once N was read,
// the figures of the estimate for N >= 1.
Run ReportOf(const run::RunRecord& record, double seconds, std::optional<base::Error> error) {
  Run r;
  r.n_text = record.n_text;
  r.n = record.n;
  r.seed = record.seed;
  r.workers = record.workers;
  r.seconds = seconds;
  r.error = std::move(error);
  if (!record.n) return r;
  r.m = record.m;
  r.cells_hit = record.cells_hit;
  r.s_text = record.s_text;
  if (record.s) r.s_value = ToDouble(*record.s);
  if (*record.n >= 1) {
    r.estimate = Summarize(record.m, *record.n);
    r.deviation = r.estimate->deviation;
  }
  return r;
}

// A run of a series after the first: N is known to convert, so only M differs.
Run RepeatOf(const Run& first, const estimation::SeededRunDone& done,
             const std::optional<std::string>& separator) {
  run::RunRecord record;
  record.n_text = first.n_text;
  record.n = first.n;
  record.m = static_cast<std::int32_t>(done.hits);
  record.s = estimation::Estimate(record.m, *record.n);
  record.s_text =
      separator ? texts::FloatToStr(*record.s, *separator) : texts::FloatToStr(*record.s);
  record.seed = done.seed;
  record.workers = done.workers;
  record.cells_hit = done.cells_hit;
  return ReportOf(record, done.seconds, std::nullopt);
}

// Hands the runs of a series to the sink in seed order as they complete, holding at most
// kReorderWindow of them: a worker whose run is that far ahead of the oldest one not yet handed
// over waits for it.
class ReorderWindow {
 public:
  explicit ReorderWindow(RepeatSink sink) : sink_(std::move(sink)), slots_(kReorderWindow) {}

  void Put(std::int64_t index, Run run) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return abandoned_ || index < next_ + kReorderWindow; });
    if (abandoned_) return;
    slots_[Slot(index)] = std::move(run);
    while (slots_[Slot(next_)]) {
      sink_(*slots_[Slot(next_)]);
      slots_[Slot(next_)].reset();
      ++next_;
    }
    room_.notify_all();
  }

  // A run that will never come (its worker failed): no one waits for it any longer.
  void Abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    room_.notify_all();
  }

 private:
  static std::size_t Slot(std::int64_t index) {
    return static_cast<std::size_t>(index % kReorderWindow);
  }
  RepeatSink sink_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::int64_t next_ = 0;
  bool abandoned_ = false;
  std::vector<std::optional<Run>> slots_;
};

void AddRepeats(const Request& request, Result& result, const RepeatSink& sink,
                Clock::time_point start) {
  const std::int64_t count = request.repeats;
  const std::int32_t n = *result.run.n;
  result.runs = count;
  result.hits.assign(static_cast<std::size_t>(count), 0);
  result.hits[0] = *result.run.m;
  ReorderWindow order(sink ? sink : RepeatSink([&](const Run& r) { result.repeats.push_back(r); }));
  order.Put(0, result.run);
  estimation::EngineOptions engine;
  engine.threads = request.threads;
  engine.stop = request.stop;
  if (request.progress) engine.points_done = &request.progress->points_done;
  estimation::SampleSeededRuns(
      *result.run.seed + 1, count - 1, n, engine, [&](const estimation::SeededRunDone& done) {
        if (request.progress) request.progress->runs_done.fetch_add(1, std::memory_order_relaxed);
        try {
          result.hits[static_cast<std::size_t>(done.index + 1)] =
              static_cast<std::int32_t>(done.hits);
          order.Put(done.index + 1, RepeatOf(result.run, done, request.separator));
        } catch (...) {
          order.Abandon();
          throw;
        }
      });
  result.seconds = SecondsSince(start);
  // Below one point an estimate says nothing about the area: the summary then only counts.
  if (n < 1) return;
  result.summary = SummarizeRuns(result.hits, n);
  result.estimates.reserve(result.hits.size());
  for (const std::int32_t M : result.hits) result.estimates.push_back(Summarize(M, n).s);
}

// The totals of the work: N is read here too, only for them; a text that is no number is left
// for the run to report, and counts as no points.
void StartProgress(const Request& request, Progress& progress) {
  std::int64_t n = 0;
  try {
    n = std::max(0, texts::StrToInt(request.n_text));
  } catch (const base::Exception&) {
  }
  progress.points_total = n * std::max<std::int64_t>(1, request.repeats);
  progress.runs_total = request.repeats;
}

}  // namespace

base::Result<Result> RunStudy(const Request& request, const RepeatSink& sink) {
  const auto start = Clock::now();
  const std::optional<std::uint32_t> seed =
      request.seed ? request.seed : platform::SystemRandomWord();
  if (!seed) return base::Error{"SystemError", "no seed: the system's random source failed"};

  std::int32_t N = 0, M = 0, I = 0;
  double X = 0, Y = 0;
  estimation::RunVariables v{N, M, I, X, Y};
  BatchWindow window(request.n_text);
  run::RunRecord record;
  run::RunSettings settings;
  settings.seed = *seed;
  settings.engine.threads = request.threads;
  settings.engine.stop = request.stop;
  if (request.progress) {
    StartProgress(request, *request.progress);
    settings.engine.points_done = &request.progress->points_done;
  }
  settings.checkpoints = request.checkpoints;
  settings.separator = request.separator;
  estimation::DotField dots;
  std::optional<base::Error> failure;
  const auto run_start = Clock::now();
  try {
    run::EstimationRun(window, v, record, settings, &dots);
  } catch (const base::Exception& e) {
    failure = base::Error{e.ClassName(), base::WithFullStop(e.Message())};
  }
  Result result;
  result.run = ReportOf(record, SecondsSince(run_start), failure);
  result.seconds = result.run.seconds;
  result.picture = window.TakeBitmap();
  if (request.progress && request.repeats >= 1) request.progress->runs_done = 1;
  if (failure || !record.n) return result;

  if (!request.checkpoints.empty() && *record.n >= 1) {
    for (std::size_t k = 0; k < record.checkpoint_hits.size(); ++k) {
      result.checkpoints.push_back({request.checkpoints[k], record.checkpoint_hits[k]});
    }
    if (result.checkpoints.empty() || result.checkpoints.back().n != *record.n) {
      result.checkpoints.push_back({*record.n, record.m});
    }
  }
  for (int row = estimation::kFieldTopRow; row < estimation::kFieldTopRow + estimation::kFieldRows;
       ++row) {
    for (int column = 0; column < estimation::kFieldColumns; ++column) {
      if (!dots.Marked(column, row)) continue;
      const bool hit =
          request.classify_dots && estimation::IsHit(column - 100, row - estimation::kFieldTopRow);
      result.dots.push_back({column, row, hit});
    }
  }
  if (request.repeats >= 1) {
    // The first run's time, as a single run's, is measured from the start of the series.
    result.run.seconds = SecondsSince(start);
    AddRepeats(request, result, sink, start);
  }
  return result;
}

}  // namespace study
