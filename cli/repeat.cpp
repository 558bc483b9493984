#include "cli/repeat.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <new>
#include <thread>

#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"

namespace cli {

std::vector<SeededRun> RunSeeded(std::uint32_t first_seed, std::int64_t count, std::int32_t n,
                                 int workers) {
  std::vector<SeededRun> runs(static_cast<std::size_t>(std::max<std::int64_t>(0, count)));
  if (runs.empty()) return runs;
  const int threads = static_cast<int>(std::clamp<std::int64_t>(count, 1, std::max(1, workers)));
  estimation::EngineOptions options = estimation::CurrentEngineOptions();
  options.threads = std::max(1, workers / threads);

  std::atomic<std::size_t> next{0};
  // A run that finds no memory (on any thread) ends the whole as one run would end: with
  // std::bad_alloc in the calling thread, once every thread has stopped.
  std::atomic<bool> out_of_memory{false};
  const auto work = [&] {
    try {
      estimation::DotField dots;
      for (;;) {
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= runs.size() || out_of_memory) break;
        SeededRun& run = runs[i];
        run.seed = static_cast<std::uint32_t>(first_seed + i);
        const auto start = std::chrono::steady_clock::now();
        dots = estimation::DotField{};
        const estimation::SeededRunResult result =
            estimation::SampleSeededRun(run.seed, n, dots, options);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        run.hits = result.hits;
        run.workers = result.workers;
        run.cells_hit = static_cast<int>(dots.Count());
        run.seconds = elapsed.count();
      }
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::exception&) {  // no thread to be had: the others take its runs
      break;
    }
  }
  work();
  for (auto& helper : helpers) helper.join();
  if (out_of_memory) throw std::bad_alloc();
  return runs;
}

}  // namespace cli
