// The loops the 128-bit vector kernels share: four words a vector, two points a vector. Each
// kernel supplies its instruction set's primitives as a struct (the vector type V and Zero, Load,
// Store, Xor, Twist, Temper4, CountHits, Sum) and fills its table with these loops.
#pragma once

#include <cstdint>

#include "estimation/sampling_kernels.h"

namespace estimation::four_lanes {

constexpr int kLanes = 4;

template <typename Ops>
inline typename Ops::V Step(std::uint32_t* s, int k, typename Ops::V op) {
  const typename Ops::V fresh = Ops::Twist(Ops::Load(s + k), Ops::Load(s + k + 1), op);
  Ops::Store(s + k, fresh);
  return fresh;
}

template <typename Ops, bool kCount>
inline typename Ops::V Count(typename Ops::V first, typename Ops::V second,
                             typename Ops::V counts) {
  if constexpr (kCount) {
    counts = Ops::CountHits(Ops::Temper4(second), Ops::CountHits(Ops::Temper4(first), counts));
  }
  return counts;
}

// Two vectors per step, so that their four points are tested together. The operand 397 words
// on is old up to word 623; from word 227 on it is the new word 227 back, and the one vector that
// straddles (words 621 ... 624) finds the new first word in the copy after the block's end.
template <typename Ops, bool kCount>
inline typename Ops::V RegenerateBody(std::uint32_t* s) {
  using V = typename Ops::V;
  V counts = Ops::Zero();
  {
    const V first = Step<Ops>(s, 0, Ops::Load(s + 397));
    s[kStateWords] = s[0];  // the last word's regeneration reads the new first word
    counts = Count<Ops, kCount>(first, Step<Ops>(s, 4, Ops::Load(s + 401)), counts);
  }
  for (int k = 8; k < 224; k += 2 * kLanes) {
    const V first = Step<Ops>(s, k, Ops::Load(s + k + 397));
    counts = Count<Ops, kCount>(first, Step<Ops>(s, k + 4, Ops::Load(s + k + 401)), counts);
  }
  {
    const V first = Step<Ops>(s, 224, Ops::Load(s + 621));
    counts = Count<Ops, kCount>(first, Step<Ops>(s, 228, Ops::Load(s + 1)), counts);
  }
  for (int k = 232; k < kStateWords; k += 2 * kLanes) {
    const V first = Step<Ops>(s, k, Ops::Load(s + k - 227));
    counts = Count<Ops, kCount>(first, Step<Ops>(s, k + 4, Ops::Load(s + k - 223)), counts);
  }
  return counts;
}

template <typename Ops>
void Regenerate(GeneratorBlock& block) {
  RegenerateBody<Ops, false>(block.words);
}

template <typename Ops>
std::uint64_t RegenerateCount(GeneratorBlock& block) {
  return Ops::Sum(RegenerateBody<Ops, true>(block.words));  // at most 312 hits a block
}

template <typename Ops>
void Temper(const std::uint32_t* in, std::uint32_t* out, int count) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) Ops::Store(out + i, Ops::Temper4(Ops::Load(in + i)));
  for (; i < count; ++i) out[i] = estimation::Temper(in[i]);
}

template <typename Ops>
void AccumulateWindows(const std::uint64_t* bits, int bit_count, const std::uint32_t* sequence,
                       std::uint32_t* window) {
  constexpr int kPart = 12;  // thirteen passes of twelve vectors keep the window in registers
  constexpr int kParts = kStateWords / kLanes / kPart;
  static_assert(kParts * kPart * kLanes == kStateWords);
  for (int part = 0; part < kParts; ++part) {
    std::uint32_t* out = window + part * kPart * kLanes;
    typename Ops::V acc[kPart];
    for (int v = 0; v < kPart; ++v) acc[v] = Ops::Load(out + v * kLanes);
    for (int w = 0; w * 64 < bit_count; ++w) {
      for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
        const int i = w * 64 + __builtin_ctzll(set);
        if (i >= bit_count) break;
        const std::uint32_t* source = sequence + i + part * kPart * kLanes;
        for (int v = 0; v < kPart; ++v) acc[v] = Ops::Xor(acc[v], Ops::Load(source + v * kLanes));
      }
    }
    for (int v = 0; v < kPart; ++v) Ops::Store(out + v * kLanes, acc[v]);
  }
}

}  // namespace estimation::four_lanes
