// The kernel for 64-bit ARM with its 128-bit vectors (Advanced SIMD, which every such processor
// has): four words, two points per vector, as the WebAssembly kernel works.
#include "estimation/sampling_kernels.h"

#if defined(__aarch64__)
#define MCAREA_HAVE_NEON_KERNEL 1
#include <arm_neon.h>
#endif

namespace estimation {

#ifdef MCAREA_HAVE_NEON_KERNEL

namespace {

constexpr int kLanes = 4;

inline uint32x4_t Load(const std::uint32_t* p) {
  return vld1q_u32(p);
}

// y = (a & upper) | (b & lower); new = op ^ (y >> 1) ^ (b odd ? matrix : 0).
inline uint32x4_t Twist(uint32x4_t a, uint32x4_t b, uint32x4_t op) {
  const uint32x4_t y = vbslq_u32(vdupq_n_u32(0x80000000u), a, b);
  const uint32x4_t magic = vandq_u32(vtstq_u32(b, vdupq_n_u32(1u)), vdupq_n_u32(0x9908B0DFu));
  return veorq_u32(veorq_u32(op, vshrq_n_u32(y, 1)), magic);
}

inline uint32x4_t Temper4(uint32x4_t y) {
  y = veorq_u32(y, vshrq_n_u32(y, 11));
  y = veorq_u32(y, vandq_u32(vshlq_n_u32(y, 7), vdupq_n_u32(0x9D2C5680u)));
  y = veorq_u32(y, vandq_u32(vshlq_n_u32(y, 15), vdupq_n_u32(0xEFC60000u)));
  return veorq_u32(y, vshrq_n_u32(y, 18));
}

// ScaleWord lane by lane, by the factors' lanes: with word = h * 2^16 + l, the upper half of
// word * n is (h * n + (l * n) / 2^16) / 2^16, every product and sum within 32 bits (n <= 200).
inline uint32x4_t Scale(uint32x4_t words, uint32x4_t factors) {
  const uint32x4_t high = vmulq_u32(vshrq_n_u32(words, 16), factors);
  const uint32x4_t low = vmulq_u32(vandq_u32(words, vdupq_n_u32(0xFFFFu)), factors);
  return vshrq_n_u32(vaddq_u32(high, vshrq_n_u32(low, 16)), 16);
}

// The two points of a vector (column word, row word, column word, row word): a hit where
// 0 < row <= min(column, 200 - column), as IsHitCell tests. The rows are moved down next to
// their columns; a point's odd lane then holds a zero row, which never counts.
inline uint32x4_t CountHits(uint32x4_t words, uint32x4_t counts) {
  static constexpr std::uint32_t kFactors[kLanes] = {200u, 100u, 200u, 100u};
  const uint32x4_t scaled = Scale(words, vld1q_u32(kFactors));
  const uint32x4_t room = vminq_u32(scaled, vsubq_u32(vdupq_n_u32(200u), scaled));
  const uint32x4_t row = vreinterpretq_u32_u64(vshrq_n_u64(vreinterpretq_u64_u32(scaled), 32));
  const uint32x4_t hit = vbicq_u32(vcgtq_u32(row, vdupq_n_u32(0u)), vcgtq_u32(row, room));
  return vsubq_u32(counts, hit);  // a hit's lane is all ones: minus -1
}

inline uint32x4_t Step(std::uint32_t* s, int k, uint32x4_t op) {
  const uint32x4_t fresh = Twist(Load(s + k), Load(s + k + 1), op);
  vst1q_u32(s + k, fresh);
  return fresh;
}

template <bool kCount>
inline uint32x4_t Count(uint32x4_t first, uint32x4_t second, uint32x4_t counts) {
  if constexpr (kCount) counts = CountHits(Temper4(second), CountHits(Temper4(first), counts));
  return counts;
}

// Two vectors per step, so that their four points are tested together. The operand 397 words
// on is old up to word 623; from word 227 on it is the new word 227 back, and the one vector that
// straddles (words 621 ... 624) finds the new first word in the copy after the block's end.
template <bool kCount>
inline uint32x4_t RegenerateBody(std::uint32_t* s) {
  uint32x4_t counts = vdupq_n_u32(0u);
  {
    const uint32x4_t first = Step(s, 0, Load(s + 397));
    s[kStateWords] = s[0];  // the last word's regeneration reads the new first word
    counts = Count<kCount>(first, Step(s, 4, Load(s + 401)), counts);
  }
  for (int k = 8; k < 224; k += 2 * kLanes) {
    const uint32x4_t first = Step(s, k, Load(s + k + 397));
    counts = Count<kCount>(first, Step(s, k + 4, Load(s + k + 401)), counts);
  }
  {
    const uint32x4_t first = Step(s, 224, Load(s + 621));
    counts = Count<kCount>(first, Step(s, 228, Load(s + 1)), counts);
  }
  for (int k = 232; k < kStateWords; k += 2 * kLanes) {
    const uint32x4_t first = Step(s, k, Load(s + k - 227));
    counts = Count<kCount>(first, Step(s, k + 4, Load(s + k - 223)), counts);
  }
  return counts;
}

void Regenerate(GeneratorBlock& block) {
  RegenerateBody<false>(block.words);
}

std::uint64_t RegenerateCount(GeneratorBlock& block) {
  return vaddvq_u32(RegenerateBody<true>(block.words));  // at most 312 hits a block
}

void Temper(const std::uint32_t* in, std::uint32_t* out, int count) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) vst1q_u32(out + i, Temper4(Load(in + i)));
  for (; i < count; ++i) out[i] = estimation::Temper(in[i]);
}

void AccumulateWindows(const std::uint64_t* bits, int bit_count, const std::uint32_t* sequence,
                       std::uint32_t* window) {
  constexpr int kPart = 12;  // thirteen passes of twelve vectors keep the window in registers
  constexpr int kParts = kStateWords / kLanes / kPart;
  static_assert(kParts * kPart * kLanes == kStateWords);
  for (int part = 0; part < kParts; ++part) {
    std::uint32_t* out = window + part * kPart * kLanes;
    uint32x4_t acc[kPart];
    for (int v = 0; v < kPart; ++v) acc[v] = Load(out + v * kLanes);
    for (int w = 0; w * 64 < bit_count; ++w) {
      for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
        const int i = w * 64 + __builtin_ctzll(set);
        if (i >= bit_count) break;
        const std::uint32_t* source = sequence + i + part * kPart * kLanes;
        for (int v = 0; v < kPart; ++v) acc[v] = veorq_u32(acc[v], Load(source + v * kLanes));
      }
    }
    for (int v = 0; v < kPart; ++v) vst1q_u32(out + v * kLanes, acc[v]);
  }
}

const SamplingKernel kNeon = {KernelKind::kNeon, "neon", Regenerate,
                              RegenerateCount,   Temper, AccumulateWindows};

}  // namespace

const SamplingKernel* NeonKernel() {
  return &kNeon;
}

#else

const SamplingKernel* NeonKernel() {
  return nullptr;
}

#endif

}  // namespace estimation
