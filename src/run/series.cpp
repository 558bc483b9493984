// The batch entry: a series of seeded runs, sampled side by side by the engine's workers, each
// batch made into outcomes (and whatever its caller makes of them) on the worker that sampled
// it, and handed on in seed order.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "estimation/sampling_engine.h"
#include "run/estimate_texts.h"
#include "run/run.h"

namespace run {

namespace {

// Hands the batches on in seed order as they complete, holding back at most a window of runs
// beyond the oldest not yet handed on: a worker whose batch begins further ahead waits for it.
// What was handed on comes back to the workers to be filled again, so that a series allocates
// nothing batch by batch (a block freed on another thread than its own costs a lock of the
// allocator's, and its release to the system a pause of every thread).
class BatchOrder {
 public:
  BatchOrder(const SeriesSink& sink, std::int64_t window_runs, std::int64_t window_bytes)
      : sink_(sink), window_runs_(window_runs), window_bytes_(window_bytes) {}

  // Takes the batch of the given number of runs from batch.first_index; gives one to fill next.
  SeriesBatch Put(SeriesBatch batch, std::int64_t runs) {
    std::unique_lock lock(mutex_);
    if (!Fits(batch.first_index)) {
      ++waiting_workers_;
      room_.wait(lock, [&] { return Fits(batch.first_index); });
      --waiting_workers_;
    }
    if (abandoned_) return {};
    held_bytes_ += static_cast<std::int64_t>(batch.text.size());
    held_.push_back({std::move(batch), runs});
    for (auto ready = Oldest(); ready != held_.end(); ready = Oldest()) {
      Held next = std::move(*ready);
      *ready = std::move(held_.back());
      held_.pop_back();
      next_ += next.runs;
      held_bytes_ -= static_cast<std::int64_t>(next.batch.text.size());
      if (sink_.deliver) sink_.deliver(next.batch);
      next.batch.text.clear();
      spare_.push_back(std::move(next.batch));
    }
    // Only a worker that waits needs waking, and most batches find room at once.
    if (waiting_workers_ > 0) room_.notify_all();
    if (spare_.empty()) return {};
    SeriesBatch reused = std::move(spare_.back());
    spare_.pop_back();
    return reused;
  }

  // A batch that will never come (its worker failed): no one waits for it any longer.
  void Abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    room_.notify_all();
  }

 private:
  struct Held {
    SeriesBatch batch;
    std::int64_t runs = 0;
  };

  // The oldest batch always fits, so the series always goes on.
  bool Fits(std::int64_t first) const {
    return abandoned_ || first == next_ ||
           (first < next_ + window_runs_ && held_bytes_ < window_bytes_);
  }
  // The batch that is next in seed order, if it has come (a few dozen are held at most).
  std::vector<Held>::iterator Oldest() {
    return std::find_if(held_.begin(), held_.end(),
                        [&](const Held& h) { return h.batch.first_index == next_; });
  }

  const SeriesSink& sink_;
  const std::int64_t window_runs_, window_bytes_;
  std::mutex mutex_;
  std::condition_variable room_;
  int waiting_workers_ = 0;
  std::int64_t next_ = 0;
  std::int64_t held_bytes_ = 0;
  bool abandoned_ = false;
  std::vector<Held> held_;
  std::vector<SeriesBatch> spare_;
};

}  // namespace

void RunSeries(const SeriesRequest& request, const SeriesSink& sink) {
  estimation::EngineOptions engine;
  engine.threads = request.threads;
  engine.stop = request.stop;
  engine.points_done = request.points_done;
  const int workers = estimation::SeriesThreads(engine);
  estimation::SeriesOptions series;
  series.count_cells = request.cells_hit;
  // Every worker's batch fits in the window at once, so none waits while it has room.
  const std::int64_t window = sink.deliver_outcomes ? kReorderWindow : kReorderTextWindow;
  series.max_batch_runs = std::max<std::int64_t>(1, window / workers);
  const std::string n_text = request.n_text.empty() ? std::to_string(request.n) : request.n_text;
  // Each worker makes its own texts of S, without a lock, and fills its own batch.
  struct Worker {
    // Made by a constructor, not as an aggregate: the page's standard library (libc++ 14)
    // cannot make_unique an aggregate from parentheses.
    explicit Worker(EstimateTexts made) : texts(std::move(made)) {}
    EstimateTexts texts;
    SeriesBatch batch;
  };
  std::vector<std::unique_ptr<Worker>> own(static_cast<std::size_t>(workers));
  BatchOrder order(sink, window, kReorderTextBytes);
  estimation::SampleSeededRunBatches(
      request.first_seed, request.count, request.n, engine, series,
      [&](int worker, std::span<const estimation::SeededRunDone> runs) {
        try {
          auto& mine = own[static_cast<std::size_t>(worker)];
          if (!mine) mine = std::make_unique<Worker>(EstimateTexts(request.n, request.separator));
          SeriesBatch& batch = mine->batch;
          batch.first_index = runs.front().index;
          batch.outcomes.resize(runs.size());
          for (std::size_t k = 0; k < runs.size(); ++k) {
            const estimation::SeededRunDone& done = runs[k];
            Outcome& outcome = batch.outcomes[k];
            outcome.n_text = n_text;
            outcome.n = request.n;
            outcome.m = static_cast<std::int32_t>(done.hits);
            outcome.seed = done.seed;
            outcome.workers = done.workers;
            outcome.cells_hit.reset();
            if (request.cells_hit) outcome.cells_hit = done.cells_hit;
            outcome.seconds = done.seconds;
            outcome.variables.N = request.n;
            outcome.variables.M = *outcome.m;
            outcome.s_text.reset();
            outcome.status = {};
            try {
              outcome.s = mine->texts.Value(*outcome.m);
              if (request.s_texts) outcome.s_text = mine->texts.Text(*outcome.m);
            } catch (const base::Exception& e) {
              outcome.status = base::ErrorOf(e);
            }
          }
          if (sink.prepare) sink.prepare(batch);
          // The outcomes stay with the worker unless deliver reads them.
          SeriesBatch held;
          held.first_index = batch.first_index;
          held.text.swap(batch.text);
          if (sink.deliver_outcomes) held.outcomes.swap(batch.outcomes);
          SeriesBatch back = order.Put(std::move(held), static_cast<std::int64_t>(runs.size()));
          batch.text.swap(back.text);
          if (sink.deliver_outcomes) batch.outcomes.swap(back.outcomes);
        } catch (...) {
          order.Abandon();
          throw;
        }
      });
}

void RunSeries(const SeriesRequest& request, const OutcomeSink& sink) {
  SeriesSink batches;
  batches.deliver_outcomes = true;
  batches.deliver = [&](SeriesBatch& batch) {
    for (std::size_t k = 0; k < batch.outcomes.size(); ++k) {
      sink(batch.first_index + static_cast<std::int64_t>(k), batch.outcomes[k]);
    }
  };
  RunSeries(request, batches);
}

}  // namespace run
