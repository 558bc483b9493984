#include "estimation/sampling_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "estimation/generator_jump.h"
#include "estimation/random_source.h"

namespace estimation {

namespace {

constexpr int kMaxThreads = 256;

std::mutex& OptionsMutex() {
  static std::mutex m;
  return m;
}
EngineOptions& Options() {
  static EngineOptions options;
  return options;
}

// The run's points split into slices of whole blocks: every slice but the first starts at a
// block edge, so its worker reaches its first word by one jump and one regeneration.
struct Plan {
  std::int64_t points = 0;
  std::int32_t start_index = 0;  // the first word's index in the current block (mti)
  int slices = 1;

  // Index of the first point of slice s; slice s covers [Begin(s), Begin(s + 1)).
  std::int64_t Begin(int s) const {
    if (s <= 0) return 0;
    if (s >= slices) return points;
    const std::int64_t target = points * s / slices;
    const std::int64_t word = start_index + 2 * target;
    const std::int64_t edge = (word + kStateWords - 1) / kStateWords * kStateWords;
    // The first point whose first word lies at or after the edge.
    return std::min(points, (edge - start_index + 1) / 2);
  }
};

// What all workers share: the plan, the block the run starts from, and where the results go.
struct Shared {
  Plan plan;
  const SamplingKernel* kernel = nullptr;
  std::uint32_t base[kStateWords] = {};
  std::atomic<int> next_slice{0};
  std::atomic<std::uint64_t> hits{0};
  // Written only by the worker of the last slice.
  std::uint32_t final_block[kStateWords] = {};
  std::int32_t final_index = 0;
  std::uint32_t last_column = 0, last_row = 0;
  // Dots, merged once per worker.
  std::mutex dots_mutex;
  DotField* dots = nullptr;
  bool dots_full = false;
};

class Worker {
 public:
  explicit Worker(Shared& shared) : shared_(shared), kernel_(*shared.kernel) {}

  void Run() {
    for (;;) {
      const int s = shared_.next_slice.fetch_add(1, std::memory_order_relaxed);
      if (s >= shared_.plan.slices) break;
      RunSlice(s);
    }
    MergeDots();
  }

 private:
  std::uint32_t* Words() { return block_.words; }

  void RunSlice(int s) {
    const Plan& plan = shared_.plan;
    const std::int64_t first = plan.Begin(s), end = plan.Begin(s + 1);
    if (first == end) return;
    const std::int64_t word = plan.start_index + 2 * first;
    const std::int64_t block_number = word / kStateWords;
    int pos = static_cast<int>(word % kStateWords);
    std::memcpy(Words(), shared_.base, sizeof shared_.base);
    if (block_number > 0) {
      if (block_number > 1) {
        const JumpPolynomial jump =
            JumpPolynomialFor(static_cast<std::uint64_t>(block_number - 1) * kStateWords);
        ApplyJump(jump, std::span<std::uint32_t, kStateWords>(Words(), kStateWords), jump_,
                  kernel_);
      }
      // A jumped block's first word is only right in its top bit: regenerate before any word
      // of it is used. A slice at a block edge lets its first regeneration count at once.
      if (pos == 0) {
        pos = kStateWords;
      } else {
        kernel_.regenerate(block_);
      }
    }
    std::uint64_t hits = 0;
    std::int64_t left = end - first;
    std::uint32_t straddle_column = 0, straddle_row = 0;
    while (left > 0) {
      if (pos >= kStateWords) {
        if (left >= kStateWords / 2 && marker_.Full()) {
          hits += kernel_.regenerate_count(block_);
          left -= kStateWords / 2;
          continue;
        }
        kernel_.regenerate(block_);
        pos = 0;
      }
      if (pos == kStateWords - 1) {
        // A point whose column word ends one block and whose row word starts the next.
        straddle_column = estimation::Temper(Words()[kStateWords - 1]);
        kernel_.regenerate(block_);
        straddle_row = estimation::Temper(Words()[0]);
        hits += Visit(ScaleColumn(straddle_column), ScaleRow(straddle_row));
        pos = 1;
        --left;
        continue;
      }
      const int pairs = static_cast<int>(std::min<std::int64_t>(left, (kStateWords - pos) / 2));
      hits += Scan(pos, pairs);
      pos += 2 * pairs;
      left -= pairs;
    }
    shared_.hits.fetch_add(hits, std::memory_order_relaxed);
    if (end == plan.points) {
      std::memcpy(shared_.final_block, Words(), sizeof shared_.final_block);
      shared_.final_index = pos;
      if (pos >= 2) {
        shared_.last_column = estimation::Temper(Words()[pos - 2]);
        shared_.last_row = estimation::Temper(Words()[pos - 1]);
      } else {
        shared_.last_column = straddle_column;
        shared_.last_row = straddle_row;
      }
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
  GeneratorBlock block_{};
  alignas(64) std::uint32_t tempered_[kStateWords] = {};
  DotMarker marker_;
  JumpWorkspace jump_{};
};

// A helper thread: its worker (about 100 KB, kept off the thread's stack, which may be small)
// or, where memory is short, nothing: the others then take its slices.
void RunHelper(Shared& shared) {
  std::unique_ptr<Worker> worker;
  try {
    worker = std::make_unique<Worker>(shared);
  } catch (const std::bad_alloc&) {
    return;
  }
  worker->Run();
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

void SetEngineOptions(const EngineOptions& options) {
  std::lock_guard lock(OptionsMutex());
  Options() = options;
}

EngineOptions CurrentEngineOptions() {
  std::lock_guard lock(OptionsMutex());
  return Options();
}

void SetEngineThreads(int threads) {
  std::lock_guard lock(OptionsMutex());
  Options().threads = threads;
}

int SamplePoints(RunVariables& v, DotField& dots) {
  return SamplePoints(v, dots, CurrentEngineOptions());
}

int SamplePoints(RunVariables& v, DotField& dots, const EngineOptions& options) {
  const std::int32_t bound = v.N;
  v.I = 1;
  if (bound < 1) return 1;
  if (mti < 0) {
    SampleReference(v, dots);  // not a state the generator itself ever leaves
    return 1;
  }
  // Everything the run needs has a fixed size, whatever N is, and lies on the heap, not on a
  // stack. The calling thread's worker comes first: without memory for it the run fails here,
  // before it has changed anything.
  const auto shared = std::make_unique<Shared>();
  shared->kernel = &SelectKernel(options.kernel);
  const auto own_worker = std::make_unique<Worker>(*shared);
  // The seeding that the run's first draw would do.
  if (RandSeed != OldRandSeed) mti = kStateWords + 1;
  if (mti == kStateWords + 1) {
    sgenrand_MT19937(RandSeed);
    RandSeed = ~RandSeed;
    OldRandSeed = RandSeed;
  }

  shared->dots = &dots;
  std::memcpy(shared->base, mt, sizeof shared->base);
  Plan& plan = shared->plan;
  plan.points = bound;
  plan.start_index = std::min<std::int32_t>(mti, kStateWords);
  const std::int64_t useful =
      std::max<std::int64_t>(1, bound / std::max<std::int64_t>(1, options.min_slice_points));
  const int threads = static_cast<int>(std::min<std::int64_t>(ThreadsFor(options), useful));
  const int per_thread = static_cast<int>(
      std::clamp<std::int64_t>(useful / threads, 1, std::max(1, options.slices_per_thread)));
  plan.slices = threads * per_thread;

  // The calling thread works too, and waits for the helpers before anything is shown.
  std::array<std::thread, kMaxThreads> helpers;
  for (int t = 1; t < threads; ++t) {
    try {
      helpers[static_cast<std::size_t>(t)] = std::thread(RunHelper, std::ref(*shared));
    } catch (const std::exception&) {  // no thread to be had: a resource or memory limit
      break;  // fewer helpers: the slices left are taken by those there are
    }
  }
  own_worker->Run();
  int used = 1;
  for (auto& helper : helpers) {
    if (helper.joinable()) {
      helper.join();
      ++used;
    }
  }

  if (shared->dots_full) {
    for (int row = kFieldTopRow; row < kFieldTopRow + kFieldRows; ++row) {
      for (int column = 0; column < kFieldColumns; ++column) dots.Mark(column, row);
    }
  }
  std::memcpy(mt, shared->final_block, sizeof shared->final_block);
  mti = shared->final_index;
  v.M = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.M) +
                                  static_cast<std::uint32_t>(shared->hits.load()));
  v.I = bound;
  v.X = static_cast<double>(static_cast<std::int32_t>(ScaleColumn(shared->last_column)) - 100);
  v.Y = static_cast<double>(ScaleRow(shared->last_row));
  return used;
}

}  // namespace estimation
