#pragma once

#include <cstdint>
#include <functional>

namespace estimation {

// The one process-wide generator. Its state is plain module-level data: the run's rules (lazy
// seeding, the seed's complement) are about exactly these variables, and the fast engine has to
// leave them precisely as the word-by-word draws would.
inline constexpr int kStateWords = 624;

extern std::uint32_t RandSeed;
extern std::uint32_t OldRandSeed;
extern std::uint32_t mt[kStateWords];
extern std::int32_t mti;
extern const std::uint32_t mag01[2];

// Randomize reads its seed from here: the platform's tick count, unless a test that drives the
// window puts a fixed tick in place (no front end does: the study layer passes its seed to a
// generator of the run's own).
void SetTickCountSource(std::function<std::uint32_t()> source);
std::uint32_t ReadTickCount();

void Randomize();
// Randomize with a tick count read elsewhere (a seed source that stands in for the clock).
void Randomize(std::uint32_t tick_count);
std::int32_t Random(std::int32_t n);
std::uint32_t genrand_MT19937();
// The lazy seeding every draw begins with: when RandSeed was changed since the last seeding (or
// nothing was ever seeded), the generator is seeded with it and RandSeed becomes its complement.
// The one place of the rule; the fast engine calls it before its first block, as a draw would.
void SeedIfDue();
void sgenrand_MT19937(std::uint32_t seed);
// The state words sgenrand_MT19937 sets, written to any block.
void SeedState(std::uint32_t seed, std::uint32_t* state);

// One regeneration of the block in place, shared with the fast engine.
void RegenerateBlock(std::uint32_t* state);

// The published generator's output tempering; inline, since the engine's inner loops use it too.
inline std::uint32_t Temper(std::uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

// A word scaled to 0 .. n-1 as Random does it: the upper half of the 64-bit product u * n.
inline std::uint32_t ScaleWord(std::uint32_t word, std::uint32_t n) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(word) * n) >> 32);
}

// Back to the state at program start (tests and tools that run several independent processes'
// worth of runs in one).
void ResetRandomSource();

}  // namespace estimation
