// The plain loop over the published generator, as a whole process: what the engine's speed is
// measured against. Same seed and N give the same M as mcarea-cli.
//   usage: plain_mt19937_run SEED N          one run: its M and the cells holding a dot
//          plain_mt19937_run SEED N RUNS     RUNS runs with the seeds SEED, SEED + 1, ..., as a
//                                            programmer writes them first: the generator made
//                                            per run, a dot array cleared and summed per run,
//                                            S = 2M/N printed per run
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

int OneRun(std::uint32_t seed, long long n) {
  std::mt19937 generator(seed);
  std::bitset<200 * 100> dots;
  long long hits = 0;
  for (long long i = 0; i < n; ++i) {
    const auto column = static_cast<std::uint32_t>((std::uint64_t{generator()} * 200) >> 32);
    const auto row = static_cast<std::uint32_t>((std::uint64_t{generator()} * 100) >> 32);
    dots.set(row * 200 + column);
    const int x = static_cast<int>(column) - 100;
    hits += row > 0 && (x < 0 ? -x : x) + static_cast<int>(row) <= 100;
  }
  std::printf("M: %lld\ndots: %zu\n", hits, dots.count());
  return 0;
}

int Runs(std::uint32_t first_seed, long long n, long long runs) {
  static unsigned char dots[200][200];
  long long all_cells = 0;
  for (long long r = 0; r < runs; ++r) {
    std::mt19937 generator(static_cast<std::uint32_t>(first_seed + r));
    std::memset(dots, 0, sizeof dots);
    long long hits = 0;
    for (long long i = 0; i < n; ++i) {
      const auto column = static_cast<std::uint32_t>((std::uint64_t{generator()} * 200) >> 32);
      const auto row = static_cast<std::uint32_t>((std::uint64_t{generator()} * 100) >> 32);
      dots[row + 100][column] = 1;
      const int x = static_cast<int>(column) - 100;
      hits += row > 0 && (x < 0 ? -x : x) + static_cast<int>(row) <= 100;
    }
    int cells = 0;
    for (const auto& line : dots) {
      for (const unsigned char dot : line) cells += dot;
    }
    all_cells += cells;
    std::printf("%.15g\n", 2.0 * static_cast<double>(hits) / static_cast<double>(n));
  }
  std::fprintf(stderr, "cells hit, all runs: %lld\n", all_cells);  // the sums are used
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: plain_mt19937_run SEED N [RUNS]\n");
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const long long n = std::strtoll(argv[2], nullptr, 10);
  return argc == 3 ? OneRun(seed, n) : Runs(seed, n, std::strtoll(argv[3], nullptr, 10));
}
