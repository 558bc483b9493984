// Nanoseconds per sample point of the plain loops, each kernel and the engine on 1, 2 and all
// threads; and the cost of one jump. The per-point figure is the counter s_per_point.
#include <benchmark/benchmark.h>

#include <atomic>
#include <bitset>
#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "estimation/generator_jump.h"
#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"
#include "estimation/sampling_kernels.h"

namespace {

using namespace estimation;

void PerPoint(benchmark::State& state, std::int64_t points) {
  state.counters["s_per_point"] = benchmark::Counter(
      static_cast<double>(points),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One fresh run of n points through a sampling loop: seeding, sampling, marking, counting.
template <typename Loop>
void OneRunWith(std::int32_t n, Loop loop) {
  std::int32_t N = n, M = 0, I = 0;
  double X = 0, Y = 0;
  RunVariables v{N, M, I, X, Y};
  DotField dots;
  RandSeed = 1;
  OldRandSeed = 0;
  loop(v, dots);
  benchmark::DoNotOptimize(M);
}

void OneRun(std::int32_t n, const EngineOptions& options) {
  OneRunWith(n, [&](RunVariables& v, DotField& dots) { SamplePoints(v, dots, options); });
}

void BM_PlainMt19937Loop(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    std::mt19937 generator(1);
    std::bitset<200 * 100> dots;
    std::int64_t hits = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      const auto column = static_cast<std::uint32_t>((std::uint64_t{generator()} * 200) >> 32);
      const auto row = static_cast<std::uint32_t>((std::uint64_t{generator()} * 100) >> 32);
      dots.set(row * 200 + column);
      const int x = static_cast<int>(column) - 100;
      hits += row > 0 && (x < 0 ? -x : x) + static_cast<int>(row) <= 100;
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(dots);
  }
  PerPoint(state, n);
}
BENCHMARK(BM_PlainMt19937Loop)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

void BM_ReferenceLoop(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) OneRunWith(n, SampleReference);
  PerPoint(state, n);
}
BENCHMARK(BM_ReferenceLoop)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

// Each kernel on one thread.
void BM_Kernel(benchmark::State& state, KernelKind kind) {
  if (!KernelSupported(kind)) {
    state.SkipWithError("this machine cannot run the kernel");
    return;
  }
  EngineOptions options;
  options.threads = 1;
  options.kernel = kind;
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) OneRun(n, options);
  PerPoint(state, n);
}
BENCHMARK_CAPTURE(BM_Kernel, portable, KernelKind::kPortable)
    ->Arg(1 << 25)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kernel, avx2, KernelKind::kAvx2)->Arg(1 << 27)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kernel, avx512, KernelKind::kAvx512)
    ->Arg(1 << 27)
    ->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs of n points, with the counter busy: the CPU time of all workers over workers x wall time,
// the share of the run in which the workers were at work rather than waiting.
void TimeRuns(benchmark::State& state, std::int32_t n, const EngineOptions& options) {
  const int workers = options.threads > 0 ? options.threads : AvailableCores();
  const double cpu_before = ProcessCpuSeconds();
  const auto wall_before = std::chrono::steady_clock::now();
  for (auto _ : state) OneRun(n, options);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  state.counters["busy"] = (ProcessCpuSeconds() - cpu_before) / (workers * wall);
  state.counters["threads"] = workers;
  PerPoint(state, n);
}

// The engine as the run uses it, on a given number of threads (0: one per core).
void BM_Engine(benchmark::State& state) {
  EngineOptions options;
  options.threads = static_cast<int>(state.range(0));
  TimeRuns(state, static_cast<std::int32_t>(state.range(1)), options);
}
BENCHMARK(BM_Engine)
    ->Args({1, 1 << 27})
    ->Args({2, 1 << 28})
    ->Args({0, 1 << 30})
    ->Args({0, 2147483647})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The engine adding its progress to a counter that another thread reads ten times a second, as
// mcarea-cli's progress bar does: against BM_Engine with the same arguments, the cost of showing
// progress.
void BM_EngineWithProgress(benchmark::State& state) {
  std::atomic<std::int64_t> done{0};
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      benchmark::DoNotOptimize(done.load(std::memory_order_relaxed));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  EngineOptions options;
  options.threads = static_cast<int>(state.range(0));
  options.points_done = &done;
  TimeRuns(state, static_cast<std::int32_t>(state.range(1)), options);
  stop = true;
  reader.join();
}
BENCHMARK(BM_EngineWithProgress)
    ->Args({1, 1 << 27})
    ->Args({0, 1 << 30})
    ->Args({0, 2147483647})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The engine counting the hits at the checkpoints of mcarea-cli --trace (1, 2, 5, 10, ... below
// N): against BM_Engine with the same arguments, the cost of the trace.
void BM_EngineTraced(benchmark::State& state) {
  EngineOptions options;
  options.threads = static_cast<int>(state.range(0));
  const auto n = static_cast<std::int32_t>(state.range(1));
  std::vector<std::int64_t> points;
  for (std::int64_t decade = 1; decade < n; decade *= 10) {
    for (const std::int64_t step : {1, 2, 5}) {
      if (decade * step < n) points.push_back(decade * step);
    }
  }
  std::vector<std::int64_t> hits(points.size());
  const double cpu_before = ProcessCpuSeconds();
  for (auto _ : state) {
    OneRunWith(n, [&](RunVariables& v, DotField& dots) {
      SamplePoints(v, dots, options, {points, hits});
    });
  }
  state.counters["cpu_s"] =
      benchmark::Counter(ProcessCpuSeconds() - cpu_before, benchmark::Counter::kAvgIterations);
  PerPoint(state, n);
}
BENCHMARK(BM_EngineTraced)
    ->Args({1, 1 << 27})
    ->Args({0, 2147483647})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#ifdef __linux__
// The largest run with one worker per core on two cores: the run's threads inherit the calling
// thread's CPU set, which is narrowed to its first two CPUs for the while.
void BM_LargestRunOnTwoCores(benchmark::State& state) {
  cpu_set_t all, two;
  sched_getaffinity(0, sizeof all, &all);
  CPU_ZERO(&two);
  for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &two);
      ++kept;
    }
  }
  if (CPU_COUNT(&two) < 2 || sched_setaffinity(0, sizeof two, &two) != 0) {
    state.SkipWithError("two CPUs are not to be had");
    return;
  }
  TimeRuns(state, 2147483647, EngineOptions{});
  sched_setaffinity(0, sizeof all, &all);
}
BENCHMARK(BM_LargestRunOnTwoCores)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

// The largest run on two threads with the 256-bit kernel, as on a two-core machine with AVX2.
void BM_LargestRunTwoThreadsAvx2(benchmark::State& state) {
  if (!KernelSupported(KernelKind::kAvx2)) {
    state.SkipWithError("this machine cannot run the avx2 kernel");
    return;
  }
  EngineOptions options;
  options.threads = 2;
  options.kernel = KernelKind::kAvx2;
  for (auto _ : state) OneRun(2147483647, options);
  PerPoint(state, 2147483647);
}
BENCHMARK(BM_LargestRunTwoThreadsAvx2)->UseRealTime()->Unit(benchmark::kMillisecond);

// A jump of about 2^31 words: the polynomial, then its application to a block.
void BM_JumpPolynomial(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(JumpPolynomialFor(624ull * 3441480));
}
BENCHMARK(BM_JumpPolynomial)->Unit(benchmark::kMicrosecond);

void BM_ApplyJump(benchmark::State& state) {
  const JumpPolynomial jump = JumpPolynomialFor(624ull * 3441480);
  const SamplingKernel& kernel = SelectKernel(KernelKind::kAuto);
  static JumpWorkspace workspace;
  std::uint32_t block[kStateWords];
  ResetRandomSource();
  sgenrand_MT19937(1);
  std::copy(mt, mt + kStateWords, block);
  for (auto _ : state) {
    ApplyJump(jump, block, workspace, kernel);
    benchmark::DoNotOptimize(block);
  }
  state.SetLabel(kernel.name);
}
BENCHMARK(BM_ApplyJump)->Unit(benchmark::kMicrosecond);

}  // namespace

// One group of runs side by side (sixteen, eight or four seeds) of n points each, with and
// without the cells hit: nanoseconds per point and per run (s_per_run).
void BM_LanesGroup(benchmark::State& state, KernelKind kind, bool cells) {
  if (!KernelSupported(kind)) {
    state.SkipWithError("kernel not supported here");
    return;
  }
  const SamplingKernel& kernel = SelectKernel(kind);
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto work = std::make_unique<LaneWorkspace>();
  LaneCounts counts{};
  std::uint32_t seed = 1;
  for (auto _ : state) {
    kernel.sample_lanes(seed, n, *work, counts, cells);
    benchmark::DoNotOptimize(counts);
    seed += static_cast<std::uint32_t>(kernel.lanes);
  }
  PerPoint(state, std::int64_t{n} * kernel.lanes);
  state.counters["s_per_run"] = benchmark::Counter(
      kernel.lanes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_LanesGroup, avx512, KernelKind::kAvx512, false)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(100000);
BENCHMARK_CAPTURE(BM_LanesGroup, avx2, KernelKind::kAvx2, false)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_LanesGroup, portable, KernelKind::kPortable, false)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(BM_LanesGroup, avx2_cells, KernelKind::kAvx2, true)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(100000);

BENCHMARK_MAIN();
