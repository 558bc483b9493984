#pragma once

#include <cstdint>
#include <vector>

namespace cli {

// One of a series of runs: the run a fresh process makes with this seed.
struct SeededRun {
  std::uint32_t seed = 0;
  std::int64_t hits = 0;
  int cells_hit = 0;  // distinct cells holding a dot
  int workers = 1;    // threads that sampled this run
  double seconds = 0;
};

// `count` runs of n points with the seeds first_seed, first_seed + 1, ... (modulo 2^32), spread
// over `workers` threads: each thread takes the next run not yet taken, so uneven runs even out.
// When there are fewer runs than workers, each run samples on several threads. The results come
// in seed order, and each is exactly that of the single run with its seed.
std::vector<SeededRun> RunSeeded(std::uint32_t first_seed, std::int64_t count, std::int32_t n,
                                 int workers);

}  // namespace cli
