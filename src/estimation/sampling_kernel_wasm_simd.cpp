// The kernel for WebAssembly with 128-bit vectors: four words, two points per vector. A module
// either has these instructions or not (the browser checks the whole module before it runs), so
// the build that has them is the one the page loads where the browser supports them.
#include "estimation/sampling_kernels.h"

#if defined(__wasm_simd128__)
#define MCAREA_HAVE_WASM_SIMD_KERNEL 1
#include <wasm_simd128.h>
#endif

namespace estimation {

#ifdef MCAREA_HAVE_WASM_SIMD_KERNEL

namespace {

constexpr int kLanes = 4;

inline v128_t Load(const std::uint32_t* p) {
  return wasm_v128_load(p);
}

// y = (a & upper) | (b & lower); new = op ^ (y >> 1) ^ (b odd ? matrix : 0).
inline v128_t Twist(v128_t a, v128_t b, v128_t op) {
  const v128_t y = wasm_v128_bitselect(a, b, wasm_u32x4_splat(0x80000000u));
  const v128_t odd = wasm_i32x4_shr(wasm_i32x4_shl(b, 31), 31);
  const v128_t magic = wasm_v128_and(odd, wasm_u32x4_splat(0x9908B0DFu));
  return wasm_v128_xor(wasm_v128_xor(op, wasm_u32x4_shr(y, 1)), magic);
}

inline v128_t Temper4(v128_t y) {
  y = wasm_v128_xor(y, wasm_u32x4_shr(y, 11));
  y = wasm_v128_xor(y, wasm_v128_and(wasm_i32x4_shl(y, 7), wasm_u32x4_splat(0x9D2C5680u)));
  y = wasm_v128_xor(y, wasm_v128_and(wasm_i32x4_shl(y, 15), wasm_u32x4_splat(0xEFC60000u)));
  return wasm_v128_xor(y, wasm_u32x4_shr(y, 18));
}

// ScaleWord lane by lane, by the factors' lanes: with word = h * 2^16 + l, the upper half of
// word * n is (h * n + (l * n) / 2^16) / 2^16, every product and sum within 32 bits (n <= 200).
inline v128_t Scale(v128_t words, v128_t factors) {
  const v128_t high = wasm_i32x4_mul(wasm_u32x4_shr(words, 16), factors);
  const v128_t low = wasm_i32x4_mul(wasm_v128_and(words, wasm_u32x4_splat(0xFFFFu)), factors);
  return wasm_u32x4_shr(wasm_i32x4_add(high, wasm_u32x4_shr(low, 16)), 16);
}

// The two points of a vector (column word, row word, column word, row word): a hit where
// 0 < row <= min(column, 200 - column), as IsHitCell tests. The scaled words stay where they
// are: the rows are moved down next to their columns, and a point's odd lane then holds a zero
// row, which never counts.
inline v128_t CountHits(v128_t words, v128_t counts) {
  const v128_t scaled = Scale(words, wasm_u32x4_make(200u, 100u, 200u, 100u));
  const v128_t room = wasm_u32x4_min(scaled, wasm_i32x4_sub(wasm_u32x4_splat(200u), scaled));
  const v128_t row = wasm_u64x2_shr(scaled, 32);
  const v128_t hit =
      wasm_v128_andnot(wasm_i32x4_gt(row, wasm_i32x4_splat(0)), wasm_i32x4_gt(row, room));
  return wasm_i32x4_sub(counts, hit);
}

inline v128_t Step(std::uint32_t* s, int k, v128_t op) {
  const v128_t fresh = Twist(Load(s + k), Load(s + k + 1), op);
  wasm_v128_store(s + k, fresh);
  return fresh;
}

template <bool kCount>
inline v128_t Count(v128_t first, v128_t second, v128_t counts) {
  if constexpr (kCount) counts = CountHits(Temper4(second), CountHits(Temper4(first), counts));
  return counts;
}

// Two vectors per step, so that their four points are tested together. The operand 397 words
// on is old up to word 623; from word 227 on it is the new word 227 back, and the one vector that
// straddles (words 621 ... 624) finds the new first word in the copy after the block's end.
template <bool kCount>
inline v128_t RegenerateBody(std::uint32_t* s) {
  v128_t counts = wasm_i32x4_splat(0);
  {
    const v128_t first = Step(s, 0, Load(s + 397));
    s[kStateWords] = s[0];  // the last word's regeneration reads the new first word
    counts = Count<kCount>(first, Step(s, 4, Load(s + 401)), counts);
  }
  for (int k = 8; k < 224; k += 2 * kLanes) {
    const v128_t first = Step(s, k, Load(s + k + 397));
    counts = Count<kCount>(first, Step(s, k + 4, Load(s + k + 401)), counts);
  }
  {
    const v128_t first = Step(s, 224, Load(s + 621));
    counts = Count<kCount>(first, Step(s, 228, Load(s + 1)), counts);
  }
  for (int k = 232; k < kStateWords; k += 2 * kLanes) {
    const v128_t first = Step(s, k, Load(s + k - 227));
    counts = Count<kCount>(first, Step(s, k + 4, Load(s + k - 223)), counts);
  }
  return counts;
}

void Regenerate(GeneratorBlock& block) {
  RegenerateBody<false>(block.words);
}

std::uint64_t RegenerateCount(GeneratorBlock& block) {
  const v128_t counts = RegenerateBody<true>(block.words);
  return std::uint64_t{wasm_u32x4_extract_lane(counts, 0)} + wasm_u32x4_extract_lane(counts, 1) +
         wasm_u32x4_extract_lane(counts, 2) + wasm_u32x4_extract_lane(counts, 3);
}

void Temper(const std::uint32_t* in, std::uint32_t* out, int count) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) wasm_v128_store(out + i, Temper4(Load(in + i)));
  for (; i < count; ++i) out[i] = estimation::Temper(in[i]);
}

void AccumulateWindows(const std::uint64_t* bits, int bit_count, const std::uint32_t* sequence,
                       std::uint32_t* window) {
  constexpr int kPart = 12;  // thirteen passes of twelve vectors keep the window in registers
  constexpr int kParts = kStateWords / kLanes / kPart;
  static_assert(kParts * kPart * kLanes == kStateWords);
  for (int part = 0; part < kParts; ++part) {
    std::uint32_t* out = window + part * kPart * kLanes;
    v128_t acc[kPart];
    for (int v = 0; v < kPart; ++v) acc[v] = Load(out + v * kLanes);
    for (int w = 0; w * 64 < bit_count; ++w) {
      for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
        const int i = w * 64 + __builtin_ctzll(set);
        if (i >= bit_count) break;
        const std::uint32_t* source = sequence + i + part * kPart * kLanes;
        for (int v = 0; v < kPart; ++v) acc[v] = wasm_v128_xor(acc[v], Load(source + v * kLanes));
      }
    }
    for (int v = 0; v < kPart; ++v) wasm_v128_store(out + v * kLanes, acc[v]);
  }
}

const SamplingKernel kWasmSimd = {KernelKind::kWasmSimd, "wasm_simd128", Regenerate,
                                  RegenerateCount,       Temper,         AccumulateWindows};

}  // namespace

const SamplingKernel* WasmSimdKernel() {
  return &kWasmSimd;
}

#else

const SamplingKernel* WasmSimdKernel() {
  return nullptr;
}

#endif

}  // namespace estimation
