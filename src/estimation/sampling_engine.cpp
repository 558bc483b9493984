#include "estimation/sampling_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "estimation/block_ranges.h"
#include "estimation/generator_jump.h"
#include "estimation/random_source.h"
#include "platform/thread_wait.h"

namespace estimation {

namespace {

constexpr int kMaxThreads = BlockRanges::kMaxWorkers;

// Where each point of the run lies in the word sequence: point p's words are start_index + 2p
// and the next, counted from the first word of the block the run starts in (block 0).
struct Layout {
  std::int64_t points = 0;
  std::int32_t start_index = 0;  // the first word's index in the current block (mti)

  // The blocks that hold some point's first word.
  std::int64_t Blocks() const { return (start_index + 2 * (points - 1)) / kStateWords + 1; }
  // The first point whose first word lies in the block or after it: a worker that begins there
  // reaches its first word by one jump and one regeneration.
  std::int64_t FirstPointOf(std::int64_t block) const {
    const std::int64_t word = block * kStateWords;
    return std::clamp<std::int64_t>((word - start_index + 1) / 2, 0, points);
  }
};

// What all workers share: the layout, the block the run starts from, and where the results go.
struct Shared {
  // Between two looks at its range a worker does a few hundred microseconds of work.
  static constexpr std::int64_t kChunkBlocks = 256;

  Layout layout;
  BlockRanges ranges;
  const SamplingKernel* kernel = nullptr;
  std::uint32_t base[kStateWords] = {};
  std::atomic<std::uint64_t> hits{0};
  // Written only by the worker that samples the run's last point.
  std::uint32_t final_block[kStateWords] = {};
  std::int32_t final_index = 0;
  std::uint32_t last_column = 0, last_row = 0;
  // Dots, merged once per worker.
  std::mutex dots_mutex;
  DotField* dots = nullptr;
  bool dots_full = false;
  // The checkpoints asked for, and the hits below each, added up under dots_mutex.
  HitCheckpoints checkpoints;
  std::vector<std::uint64_t> hits_below;
  std::atomic<std::int64_t>* points_done = nullptr;  // the caller's progress counter, if any
  const std::atomic<bool>* stop = nullptr;           // the caller's flag for ending the run early
};

class Worker {
 public:
  Worker(Shared& shared, int index)
      : shared_(shared),
        kernel_(*shared.kernel),
        index_(index),
        hits_below_(shared.checkpoints.points.size(), 0) {}

  // Samples its range and what it can take over of the others' ranges.
  void Work() {
    const Layout& layout = shared_.layout;
    for (std::int64_t block; !Stopped() && (block = shared_.ranges.Start(index_)) >= 0;) {
      MoveTo(layout.FirstPointOf(block));
      for (std::int64_t end; !Stopped() && (end = shared_.ranges.Claim(index_)) >= 0;) {
        const std::int64_t from = point_, to = layout.FirstPointOf(end);
        if (hits_below_.empty()) {
          Advance(to - from);
        } else {
          AdvanceCounting(to);
        }
        point_ = to;
        if (shared_.points_done) {
          shared_.points_done->fetch_add(to - from, std::memory_order_relaxed);
        }
      }
      if (point_ == layout.points) KeepFinalState();
    }
  }

  // Hands over the hits and dots, once, after the last Work.
  void Finish() {
    shared_.hits.fetch_add(hits_, std::memory_order_relaxed);
    MergeDots();
    std::lock_guard lock(shared_.dots_mutex);
    for (std::size_t k = 0; k < hits_below_.size(); ++k) shared_.hits_below[k] += hits_below_[k];
  }

 private:
  std::uint32_t* Words() { return block_.words; }
  bool Stopped() const {
    return shared_.stop != nullptr && shared_.stop->load(std::memory_order_relaxed);
  }

  // Puts the generator at the given point's first word: a jump to its block, unless that is the
  // run's first or second.
  void MoveTo(std::int64_t point) {
    const std::int64_t word = shared_.layout.start_index + 2 * point;
    const std::int64_t block_number = word / kStateWords;
    point_ = point;
    pos_ = static_cast<int>(word % kStateWords);
    std::memcpy(Words(), shared_.base, sizeof shared_.base);
    if (block_number == 0) return;
    if (block_number > 1) {
      const JumpPolynomial jump =
          JumpPolynomialFor(static_cast<std::uint64_t>(block_number - 1) * kStateWords);
      ApplyJump(jump, std::span<std::uint32_t, kStateWords>(Words(), kStateWords), jump_, kernel_);
    }
    // A jumped block's first word is only right in its top bit: regenerate before any word of
    // it is used. A point at a block edge lets its first regeneration count at once.
    if (pos_ == 0) {
      pos_ = kStateWords;
    } else {
      kernel_.regenerate(block_);
    }
  }

  // Samples the next points, from the word at pos_ on.
  void Advance(std::int64_t points) {
    std::int64_t left = points;
    while (left > 0) {
      if (pos_ >= kStateWords) {
        if (left >= kStateWords / 2 && marker_.Full()) {
          hits_ += kernel_.regenerate_count(block_);
          left -= kStateWords / 2;
          continue;
        }
        kernel_.regenerate(block_);
        pos_ = 0;
      }
      if (pos_ == kStateWords - 1) {
        // A point whose column word ends one block and whose row word starts the next.
        straddle_column_ = estimation::Temper(Words()[kStateWords - 1]);
        kernel_.regenerate(block_);
        straddle_row_ = estimation::Temper(Words()[0]);
        hits_ += Visit(ScaleColumn(straddle_column_), ScaleRow(straddle_row_));
        pos_ = 1;
        --left;
        continue;
      }
      const int pairs = static_cast<int>(std::min<std::int64_t>(left, (kStateWords - pos_) / 2));
      hits_ += Scan(pos_, pairs);
      pos_ += 2 * pairs;
      left -= pairs;
    }
  }

  // Advance up to the point `to`, cut at every checkpoint on the way, so that what this part of
  // the run adds to the hits below each checkpoint is known.
  void AdvanceCounting(std::int64_t to) {
    const auto points = shared_.checkpoints.points;
    const std::uint64_t before = hits_;
    auto c = std::upper_bound(points.begin(), points.end(), point_);
    for (; c != points.end() && *c <= to; ++c) {
      Advance(*c - point_);
      point_ = *c;
      hits_below_[static_cast<std::size_t>(c - points.begin())] += hits_ - before;
    }
    Advance(to - point_);
    for (; c != points.end(); ++c) {
      hits_below_[static_cast<std::size_t>(c - points.begin())] += hits_ - before;
    }
  }

  void KeepFinalState() {
    std::memcpy(shared_.final_block, Words(), sizeof shared_.final_block);
    shared_.final_index = pos_;
    if (pos_ >= 2) {
      shared_.last_column = estimation::Temper(Words()[pos_ - 2]);
      shared_.last_row = estimation::Temper(Words()[pos_ - 1]);
    } else {
      shared_.last_column = straddle_column_;
      shared_.last_row = straddle_row_;
    }
  }

  std::uint64_t Visit(std::uint32_t column, std::uint32_t row) {
    marker_.Mark(column, row);
    return IsHitCell(column, row);
  }

  // Points whose words lie in the current block from pos on.
  std::uint64_t Scan(int pos, int pairs) {
    kernel_.temper(Words() + pos, tempered_, 2 * pairs);
    std::uint64_t hits = 0;
    if (marker_.Full()) {
      for (int i = 0; i < pairs; ++i) {
        hits += IsHitCell(ScaleColumn(tempered_[2 * i]), ScaleRow(tempered_[2 * i + 1]));
      }
    } else {
      for (int i = 0; i < pairs; ++i) {
        hits += Visit(ScaleColumn(tempered_[2 * i]), ScaleRow(tempered_[2 * i + 1]));
      }
    }
    return hits;
  }

  void MergeDots() {
    std::lock_guard lock(shared_.dots_mutex);
    if (marker_.Full()) {
      shared_.dots_full = true;
      return;
    }
    if (shared_.dots_full) return;
    for (int row = 0; row < kFieldRows; ++row) {
      for (int column = 0; column < kFieldColumns; ++column) {
        if (marker_.Marked(column, row)) shared_.dots->Mark(column, row + kFieldTopRow);
      }
    }
  }

  Shared& shared_;
  const SamplingKernel& kernel_;
  const int index_;
  std::int64_t point_ = 0;  // the next point to sample
  int pos_ = 0;             // its first word's index in the block
  std::uint64_t hits_ = 0;
  std::vector<std::uint64_t> hits_below_;  // per checkpoint, of the points this worker sampled
  std::uint32_t straddle_column_ = 0, straddle_row_ = 0;
  GeneratorBlock block_{};
  alignas(64) std::uint32_t tempered_[kStateWords] = {};
  DotMarker marker_;
  JumpWorkspace jump_{};
};

// A helper thread: its worker (about 100 KB, kept off the thread's stack, which may be small)
// or, where memory is short, nothing: the others then take its range.
void RunHelper(Shared& shared, int index) {
  std::unique_ptr<Worker> worker;
  try {
    worker = std::make_unique<Worker>(shared, index);
  } catch (const std::bad_alloc&) {
    shared.ranges.Abandon(index);
    return;
  }
  worker->Work();
  worker->Finish();
}

// On a thread that may not block (the browser's page thread) every share, work(0) too, goes to
// a detached helper, and the caller gives the page its turn until each has said it is done.
int RunOnWorkersWithoutBlocking(int threads, const std::function<void(int)>& work,
                                const std::function<void(int)>& not_started) {
  std::atomic<int> running{0};
  bool own_share_here = false;
  int used = 1;
  for (int t = 0; t < std::min(threads, kMaxThreads); ++t) {
    running.fetch_add(1);
    const bool started = platform::StartDetachedThread([&work, &running, t] {
      work(t);
      running.fetch_sub(1, std::memory_order_release);
    });
    if (started) {
      if (t > 0) ++used;
      continue;
    }
    running.fetch_sub(1);
    if (t == 0) {
      own_share_here = true;
    } else {
      not_started(t);
    }
  }
  if (own_share_here) work(0);
  while (running.load(std::memory_order_acquire) > 0) platform::GiveThePageItsTurn();
  return used;
}

// The engine's one way of starting workers: work(0) on the calling thread and work(1) ..
// work(threads - 1) on helper threads, then a wait for them all. A helper that cannot be started
// (a resource or memory limit) is handed to not_started instead. Returns the threads that ran.
int RunOnWorkers(int threads, const std::function<void(int)>& work,
                 const std::function<void(int)>& not_started) {
  if (!platform::MayBlock()) return RunOnWorkersWithoutBlocking(threads, work, not_started);
  std::array<std::thread, kMaxThreads> helpers;
  int used = 1;
  for (int t = 1; t < std::min(threads, kMaxThreads); ++t) {
    try {
      helpers[static_cast<std::size_t>(t)] = std::thread(work, t);
      ++used;
    } catch (const std::exception&) {
      not_started(t);
    }
  }
  work(0);
  for (auto& helper : helpers) {
    if (helper.joinable()) helper.join();
  }
  return used;
}

int ThreadsFor(const EngineOptions& options) {
  const int wanted = options.threads > 0 ? options.threads : AvailableCores();
  return std::clamp(wanted, 1, kMaxThreads);
}

}  // namespace

int AvailableCores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int SamplePoints(RunVariables& v, DotField& dots) {
  return SamplePoints(v, dots, EngineOptions{});
}

namespace {

int ThreadsForRun(std::int32_t bound, const EngineOptions& options) {
  const std::int64_t min_points = std::max<std::int64_t>(1, options.min_slice_points);
  return static_cast<int>(
      std::min<std::int64_t>(ThreadsFor(options), std::max<std::int64_t>(1, bound / min_points)));
}

// The run of shared.layout.points points from the block in shared.base, on the calling thread's
// worker and threads - 1 helpers; the results are left in shared. Returns the threads used.
int SampleShared(Shared& shared, Worker& own_worker, int threads, const EngineOptions& options) {
  const std::int64_t min_points = std::max<std::int64_t>(1, options.min_slice_points);
  shared.ranges.Divide(shared.layout.Blocks(), threads, min_points / 2 / (kStateWords / 2),
                       Shared::kChunkBlocks);

  // The calling thread works too, and waits for the helpers before anything is shown.
  const int used = RunOnWorkers(
      threads,
      [&](int t) {
        if (t == 0) {
          own_worker.Work();
        } else {
          RunHelper(shared, t);
        }
      },
      [&](int t) { shared.ranges.Abandon(t); });  // its range is taken over by those there are
  // A helper that found no memory for its worker may have given its range up after the others
  // had stopped looking: whatever is left is sampled here.
  own_worker.Work();
  own_worker.Finish();

  if (shared.dots_full) {
    for (int row = kFieldTopRow; row < kFieldTopRow + kFieldRows; ++row) {
      for (int column = 0; column < kFieldColumns; ++column) shared.dots->Mark(column, row);
    }
  }
  for (std::size_t k = 0; k < shared.hits_below.size(); ++k) {
    shared.checkpoints.hits[k] = static_cast<std::int64_t>(shared.hits_below[k]);
  }
  return used;
}

// Everything a run needs has a fixed size, whatever N is, and lies on the heap, not on a stack.
// The calling thread's worker comes first: without memory for it the run fails before it has
// changed anything.
struct RunStart {
  std::unique_ptr<Shared> shared;
  std::unique_ptr<Worker> own_worker;
};
RunStart PrepareRun(DotField& dots, const EngineOptions& options, HitCheckpoints checkpoints) {
  RunStart start;
  start.shared = std::make_unique<Shared>();
  start.shared->kernel = &SelectKernel(options.kernel);
  start.shared->dots = &dots;
  start.shared->checkpoints = checkpoints;
  start.shared->hits_below.assign(checkpoints.points.size(), 0);
  start.shared->points_done = options.points_done;
  start.shared->stop = options.stop;
  start.own_worker = std::make_unique<Worker>(*start.shared, 0);
  return start;
}

// The plain loop cut at the checkpoints, for a generator state only a caller can set.
void SampleReferenceWithCheckpoints(RunVariables& v, DotField& dots, HitCheckpoints checkpoints) {
  const std::int32_t bound = v.N, first_m = v.M;
  std::int64_t done = 0;
  for (std::size_t k = 0; k <= checkpoints.points.size(); ++k) {
    const std::int64_t stop = k < checkpoints.points.size() ? checkpoints.points[k] : bound;
    std::int32_t count = static_cast<std::int32_t>(stop - done);
    RunVariables part{count, v.M, v.I, v.X, v.Y};
    if (count > 0) SampleReference(part, dots);
    done = stop;
    if (k < checkpoints.points.size()) {
      checkpoints.hits[k] = static_cast<std::uint32_t>(v.M) - static_cast<std::uint32_t>(first_m);
    }
  }
  v.I = bound;
}

}  // namespace

int SamplePoints(RunVariables& v, DotField& dots, const EngineOptions& options,
                 HitCheckpoints checkpoints) {
  const std::int32_t bound = v.N;
  v.I = 1;
  if (bound < 1) return 1;
  if (mti < 0) {  // not a state the generator itself ever leaves
    if (checkpoints.points.empty()) {
      SampleReference(v, dots);
    } else {
      SampleReferenceWithCheckpoints(v, dots, checkpoints);
    }
    if (options.points_done) options.points_done->fetch_add(bound, std::memory_order_relaxed);
    return 1;
  }
  const RunStart start = PrepareRun(dots, options, checkpoints);
  Shared& shared = *start.shared;
  SeedIfDue();  // the seeding that the run's first draw would do

  std::memcpy(shared.base, mt, sizeof shared.base);
  shared.layout.points = bound;
  shared.layout.start_index = std::min<std::int32_t>(mti, kStateWords);
  const int used = SampleShared(shared, *start.own_worker, ThreadsForRun(bound, options), options);
  // Stopped early, no worker kept a final state: the generator stays as seeded.
  if (StopRequested(options)) return used;

  std::memcpy(mt, shared.final_block, sizeof shared.final_block);
  mti = shared.final_index;
  v.M = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.M) +
                                  static_cast<std::uint32_t>(shared.hits.load()));
  v.I = bound;
  v.X = static_cast<double>(static_cast<std::int32_t>(ScaleColumn(shared.last_column)) - 100);
  v.Y = static_cast<double>(ScaleRow(shared.last_row));
  return used;
}

SeededRunResult SampleSeededRun(std::uint32_t seed, std::int32_t n, DotField& dots,
                                const EngineOptions& options, HitCheckpoints checkpoints) {
  if (n < 1 || StopRequested(options)) return {};
  const RunStart start = PrepareRun(dots, options, checkpoints);
  Shared& shared = *start.shared;
  SeedState(seed, shared.base);
  shared.layout.points = n;
  shared.layout.start_index = kStateWords;  // the first draw regenerates the seeded block
  const int used = SampleShared(shared, *start.own_worker, ThreadsForRun(n, options), options);
  return {static_cast<std::int64_t>(shared.hits.load()), used};
}

}  // namespace estimation

namespace estimation {

namespace {

using Clock = std::chrono::steady_clock;
using SeriesDone = SeriesBatchDone;

// Below this many points a run's fixed work (its seeding and first block) outweighs its points:
// side by side in the lanes even when some workers then have no group.
constexpr std::int32_t kShortRun = 4096;
// A batch of groups is a few hundred microseconds of work, at most this many groups, so that the
// workers seldom meet at the shared counter and at their caller's.
constexpr std::int64_t kBatchPoints = std::int64_t{1} << 20;
constexpr std::int64_t kMaxBatchGroups = 32;

// Runs the series' work on the engine's workers: work(t) on each, the first failure (no memory,
// or the caller's) kept and raised once all have stopped.
class SeriesWorkers {
 public:
  template <typename Work>
  void Run(int threads, Work work) {
    RunOnWorkers(
        threads,
        [&](int t) {
          try {
            work(t);
          } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            failed_ = true;
          }
        },
        [](int) {});  // a helper not started: the others take its batches
    if (failure_) std::rethrow_exception(failure_);
  }
  bool Failed() const { return failed_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::exception_ptr failure_;
};

// The runs side by side: batches of whole lane groups, each worker with one workspace.
void SampleInLanes(const SamplingKernel& kernel, std::uint32_t first_seed, std::int64_t count,
                   std::int32_t n, int workers, const EngineOptions& options,
                   const SeriesOptions& series, const SeriesDone& done) {
  const int lanes = kernel.lanes;
  const std::int64_t groups = (count + lanes - 1) / lanes;
  const std::int64_t points_per_group = std::max<std::int64_t>(1, std::int64_t{n} * lanes);
  std::int64_t most_groups = kMaxBatchGroups;
  if (series.max_batch_runs > 0) most_groups = std::min(most_groups, series.max_batch_runs / lanes);
  const std::int64_t batch_groups = std::clamp<std::int64_t>(
      std::min(kBatchPoints / points_per_group, groups / (4 * std::int64_t{workers})), 1,
      std::max<std::int64_t>(1, most_groups));
  const std::int64_t batches = (groups + batch_groups - 1) / batch_groups;
  const int threads = static_cast<int>(std::clamp<std::int64_t>(batches, 1, workers));
  std::atomic<std::int64_t> next{0};
  SeriesWorkers run;
  run.Run(threads, [&](int worker) {
    // Off the thread's stack, which may be small: about 100 KB, made once.
    struct Memory {
      LaneWorkspace work{};
      std::array<SeededRunDone, kMaxLanes * kMaxBatchGroups> runs;
    };
    const auto memory = std::make_unique<Memory>();
    LaneWorkspace* const work = &memory->work;
    work->stop = options.stop;
    work->points_done = options.points_done;
    auto& runs = memory->runs;
    LaneCounts counts{};
    for (;;) {
      const std::int64_t batch = next.fetch_add(1, std::memory_order_relaxed);
      if (batch >= batches || run.Failed() || StopRequested(options)) break;
      const std::int64_t first = batch * batch_groups * lanes;
      const std::int64_t end = std::min(count, first + batch_groups * lanes);
      for (std::int64_t group = first; group < end; group += lanes) {
        const auto seed =
            static_cast<std::uint32_t>(first_seed + static_cast<std::uint32_t>(group));
        const int used = static_cast<int>(std::min<std::int64_t>(lanes, end - group));
        const auto start = Clock::now();
        if (StopRequested(options)) break;
        work->counted_lanes = used;
        if (n >= 1) kernel.sample_lanes(seed, n, *work, counts, series.count_cells);
        const double share = std::chrono::duration<double>(Clock::now() - start).count() / used;
        for (int l = 0; l < used; ++l) {
          SeededRunDone& r = runs[static_cast<std::size_t>(group - first + l)];
          r.index = group + l;
          r.seed = seed + static_cast<std::uint32_t>(l);
          r.hits = n >= 1 ? counts.hits[l] : 0;
          r.workers = 1;
          r.cells_hit = n >= 1 && series.count_cells ? counts.cells_hit[l] : 0;
          r.seconds = share;
        }
      }
      // A group stopped part-way has counts that mean nothing: none is handed on.
      if (StopRequested(options)) break;
      done(worker,
           std::span<const SeededRunDone>(runs.data(), static_cast<std::size_t>(end - first)));
    }
  });
}

// Few long runs: each worker takes the next run, sampled by SampleSeededRun on its share of the
// engine's threads.
void SampleOneByOne(std::uint32_t first_seed, std::int64_t count, std::int32_t n, int workers,
                    const EngineOptions& options, const SeriesDone& done) {
  const int threads = static_cast<int>(std::clamp<std::int64_t>(count, 1, workers));
  EngineOptions each = options;
  each.threads = std::max(1, workers / threads);
  std::atomic<std::int64_t> next{0};
  SeriesWorkers run;
  run.Run(threads, [&](int worker) {
    const auto dots = std::make_unique<DotField>();
    for (;;) {
      const std::int64_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count || run.Failed() || StopRequested(options)) break;
      SeededRunDone r;
      r.index = i;
      r.seed = static_cast<std::uint32_t>(first_seed + static_cast<std::uint32_t>(i));
      const auto start = Clock::now();
      *dots = DotField{};
      const SeededRunResult result = SampleSeededRun(r.seed, n, *dots, each);
      r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      r.hits = result.hits;
      r.workers = result.workers;
      r.cells_hit = static_cast<int>(dots->Count());
      done(worker, std::span<const SeededRunDone>(&r, 1));
    }
  });
}

}  // namespace

void SampleSeededRunBatches(std::uint32_t first_seed, std::int64_t count, std::int32_t n,
                            const EngineOptions& options, const SeriesOptions& series,
                            const SeriesDone& done) {
  if (count < 1) return;
  const int workers = ThreadsFor(options);
  const SamplingKernel& kernel = SelectKernel(options.kernel);
  const std::int64_t groups = (count + kernel.lanes - 1) / kernel.lanes;
  if (groups >= workers || n <= kShortRun) {
    SampleInLanes(kernel, first_seed, count, n, workers, options, series, done);
  } else {
    SampleOneByOne(first_seed, count, n, workers, options, done);
  }
}

int SeriesThreads(const EngineOptions& options) {
  return ThreadsFor(options);
}

void SampleSeededRuns(std::uint32_t first_seed, std::int64_t count, std::int32_t n,
                      const EngineOptions& options,
                      const std::function<void(const SeededRunDone&)>& done) {
  SampleSeededRunBatches(first_seed, count, n, options, SeriesOptions{},
                         [&](int, std::span<const SeededRunDone> runs) {
                           for (const SeededRunDone& r : runs) done(r);
                         });
}

}  // namespace estimation
