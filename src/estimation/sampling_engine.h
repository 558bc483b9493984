#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "estimation/sampling.h"
#include "estimation/sampling_kernels.h"

namespace estimation {

// How the engine splits a run. The defaults suit the run: every core, the fastest kernel.
struct EngineOptions {
  int threads = 0;  // 0: as many as the machine has cores
  KernelKind kernel = KernelKind::kAuto;
  // A run has no more workers than it has parts of this size. Taking over part of another
  // worker's range costs a jump, about a millisecond: the time of sampling half as many points.
  std::int64_t min_slice_points = std::int64_t{1} << 21;
  // When set, the points sampled so far are added here as the workers go, a chunk at a time
  // (a few hundred microseconds of work), for a caller that shows progress from another thread.
  std::atomic<std::int64_t>* points_done = nullptr;
  // A caller that may have to end a run early (an interrupted script) points this at its flag:
  // once the flag is set, every worker stops at its next chunk, within a millisecond, and the
  // run returns at once with incomplete results, which the caller discards. A stopped run of
  // the process-wide generator leaves the generator as its seeding left it.
  const std::atomic<bool>* stop = nullptr;
};

// Whether the options ask the run to end early.
inline bool StopRequested(const EngineOptions& options) {
  return options.stop != nullptr && options.stop->load(std::memory_order_relaxed);
}

int AvailableCores();

// Points of a run at which the hits so far are wanted: points[k] (ascending, each within
// 1 .. N) gives hits[k], the hits among the run's first points[k] points. The workers count them
// as they pass, so asking for them changes nothing else about the run.
struct HitCheckpoints {
  std::span<const std::int64_t> points;
  std::span<std::int64_t> hits;
};

// The sampling loop of a run, as fast as the machine allows; its every effect (M, I, X, Y, the
// dots, the generator state) equals that of SampleReference. Returns the worker threads it
// used (1 when it drew nothing).
int SamplePoints(RunVariables& v, DotField& dots);
int SamplePoints(RunVariables& v, DotField& dots, const EngineOptions& options,
                 HitCheckpoints checkpoints = {});

// The hits of the run a fresh process makes with this seed and n points (the generator seeded
// with it, then n points drawn), with its dots; the process-wide generator is not touched, so
// several such runs may go on at once on different threads.
struct SeededRunResult {
  std::int64_t hits = 0;
  int workers = 1;  // the threads that sampled
};
SeededRunResult SampleSeededRun(std::uint32_t seed, std::int32_t n, DotField& dots,
                                const EngineOptions& options, HitCheckpoints checkpoints = {});

// Many seeded runs of n points, each exactly the run SampleSeededRun makes with the seeds
// first_seed, first_seed + 1, ... (modulo 2^32), spread over the engine's workers. Where there
// are runs enough, each worker samples whole groups of them side by side in its vector lanes,
// taking batches of groups from a shared counter; with few long runs, each worker takes the next
// run not yet taken, and with fewer runs than workers each run samples on several. done is
// called on the worker's thread with each batch of consecutive runs as it ends, the batches in
// any order (it may wait, to keep its caller's order), with the worker's number (0 ..
// SeriesThreads(options) - 1, the same for every batch of one worker, so that a caller may keep
// state per worker without a lock); an exception from it, or a want of memory, stops the other
// workers and is raised here once they have stopped. A stop flag in the
// options, once set, also ends the series: no worker takes another batch. Nothing is allocated
// per run: each worker's memory is made once.
struct SeededRunDone {
  std::int64_t index = 0;  // of the run in the series, 0 for first_seed
  std::uint32_t seed = 0;
  std::int64_t hits = 0;
  int workers = 1;     // threads that sampled this run
  int cells_hit = 0;   // distinct cells holding a dot (when counted, else 0)
  double seconds = 0;  // the run's time; for runs side by side, its share of its group's
};
struct SeriesOptions {
  bool count_cells = true;  // whether cells_hit is counted (it costs a bitmap mark a point)
  // At most this many runs a batch (0: as many as suit the work), for a caller that holds the
  // batches of all workers at once.
  std::int64_t max_batch_runs = 0;
};
using SeriesBatchDone = std::function<void(int worker, std::span<const SeededRunDone> runs)>;
void SampleSeededRunBatches(std::uint32_t first_seed, std::int64_t count, std::int32_t n,
                            const EngineOptions& options, const SeriesOptions& series,
                            const SeriesBatchDone& done);
// The most workers a series with these options has.
int SeriesThreads(const EngineOptions& options);
// The same, done called once a run, with its cells counted.
void SampleSeededRuns(std::uint32_t first_seed, std::int64_t count, std::int32_t n,
                      const EngineOptions& options,
                      const std::function<void(const SeededRunDone&)>& done);

}  // namespace estimation
