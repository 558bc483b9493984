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

// Randomize reads its seed from here; the platform's tick count unless a caller (the batch front
// end's --seed, a test) puts another source in place.
void SetTickCountSource(std::function<std::uint32_t()> source);
std::uint32_t ReadTickCount();

void Randomize();
std::int32_t Random(std::int32_t n);
std::uint32_t genrand_MT19937();
void sgenrand_MT19937(std::uint32_t seed);

// One regeneration of the block in place, shared with the fast engine.
void RegenerateBlock(std::uint32_t* state);
std::uint32_t Temper(std::uint32_t y);

// Back to the state at program start (tests and tools that run several independent processes'
// worth of runs in one).
void ResetRandomSource();

}  // namespace estimation
