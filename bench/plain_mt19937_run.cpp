// The plain loop over the published generator, as a whole process: what the engine's speed is
// measured against. Same seed and N give the same M as mcarea-cli.
//   usage: plain_mt19937_run SEED N
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plain_mt19937_run SEED N\n");
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const long long n = std::strtoll(argv[2], nullptr, 10);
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
