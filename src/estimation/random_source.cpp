/*
 * Keeps one generator's state in module variables and turns it into random words and scaled
 * integers. Randomize only stores a seed; the next draw notices the change, fills the block from
 * it, regenerates the block and tempers one word per call. The state is shared without locking, so
 * draws must not run concurrently.
 */
#include "estimation/random_source.h"

#include <utility>

#include "platform/tick_count.h"

namespace estimation {

std::uint32_t RandSeed = 0;
std::uint32_t OldRandSeed = 0;
std::uint32_t mt[kStateWords] = {};
// 625 means never seeded, 624 a used-up block, and 0 to 623 the next word to hand out.
std::int32_t mti = kStateWords + 1;
const std::uint32_t mag01[2] = {0u, 0x9908B0DFu};

namespace {
std::function<std::uint32_t()>& TickSource() {
  static std::function<std::uint32_t()> source = platform::TickCount;
  return source;
}
}  // namespace

void SetTickCountSource(std::function<std::uint32_t()> source) {
  // An empty function restores the platform clock.
  TickSource() = source ? std::move(source) : std::function<std::uint32_t()>(platform::TickCount);
}

std::uint32_t ReadTickCount() {
  return TickSource()();
}

void Randomize() {
  Randomize(ReadTickCount());
}

void Randomize(std::uint32_t tick_count) {
  RandSeed = tick_count;
}

std::int32_t Random(std::int32_t n) {
  return static_cast<std::int32_t>(ScaleWord(genrand_MT19937(), static_cast<std::uint32_t>(n)));
}

void SeedState(std::uint32_t seed, std::uint32_t* state) {
  state[0] = seed;
  for (int i = 1; i < kStateWords; ++i) {
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  }
}

void sgenrand_MT19937(std::uint32_t seed) {
  SeedState(seed, mt);
  mti = kStateWords;
}

void RegenerateBlock(std::uint32_t* state) {
  constexpr std::uint32_t kUpper = 0x80000000u;
  constexpr std::uint32_t kLower = 0x7FFFFFFFu;
  int k = 0;
  for (; k < kStateWords - 397; ++k) {
    const std::uint32_t y = (state[k] & kUpper) | (state[k + 1] & kLower);
    state[k] = state[k + 397] ^ (y >> 1) ^ mag01[y & 1u];
  }
  // From k = 227 the operand 397 on wraps round to k - 227, a word already renewed in this pass,
  // so the order must stay ascending.
  for (; k < kStateWords - 1; ++k) {
    const std::uint32_t y = (state[k] & kUpper) | (state[k + 1] & kLower);
    state[k] = state[k - (kStateWords - 397)] ^ (y >> 1) ^ mag01[y & 1u];
  }
  const std::uint32_t y = (state[kStateWords - 1] & kUpper) | (state[0] & kLower);
  state[kStateWords - 1] = state[396] ^ (y >> 1) ^ mag01[y & 1u];
}

void SeedIfDue() {
  if (RandSeed != OldRandSeed) mti = kStateWords + 1;
  if (mti == kStateWords + 1) {
    sgenrand_MT19937(RandSeed);
    // Both variables get the complement, so the next draw sees no change: seed 0 leaves both at
    // 0xFFFFFFFF. Storing that very value again would not re-seed.
    RandSeed = ~RandSeed;
    OldRandSeed = RandSeed;
  }
}

std::uint32_t genrand_MT19937() {
  SeedIfDue();
  if (mti >= kStateWords) {
    RegenerateBlock(mt);
    mti = 0;
  }
  return Temper(mt[mti++]);
}

void ResetRandomSource() {
  RandSeed = 0;
  OldRandSeed = 0;
  for (auto& word : mt) word = 0;
  mti = kStateWords + 1;
}

}  // namespace estimation
