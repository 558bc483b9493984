// The kernel for machines with 256-bit vectors: eight words, four points per step. Compiled for
// that instruction set function by function, so the rest of the program runs anywhere.
#include "estimation/sampling_kernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define MCAREA_HAVE_AVX2_KERNEL 1
#include <immintrin.h>
// The loops of runs side by side, compiled for this instruction set (they use no other header).
// (clang, which builds the fuzzers, takes no target pragma: an attribute on each function.)
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "estimation/lane_runs.h"
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace estimation {

#ifdef MCAREA_HAVE_AVX2_KERNEL

#define MCAREA_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace {

constexpr int kLanes = 8;

MCAREA_AVX2 __m256i Set(std::uint32_t value) {
  return _mm256_set1_epi32(static_cast<int>(value));
}

// y = (a & upper) | (b & lower); new = op ^ (y >> 1) ^ (b odd ? matrix : 0).
MCAREA_AVX2 __m256i Twist(__m256i a, __m256i b, __m256i op) {
  const __m256i y = _mm256_xor_si256(b, _mm256_and_si256(_mm256_xor_si256(a, b), Set(0x80000000u)));
  // sign(-matrix, z) is matrix where z < 0 (b odd, its low bit shifted to the top), else 0.
  const __m256i magic = _mm256_sign_epi32(Set(0x66F74F21u), _mm256_slli_epi32(b, 31));
  return _mm256_xor_si256(_mm256_xor_si256(op, _mm256_srli_epi32(y, 1)), magic);
}

MCAREA_AVX2 __m256i Temper8(__m256i y) {
  y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
  y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 7), Set(0x9D2C5680u)));
  y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15), Set(0xEFC60000u)));
  return _mm256_xor_si256(y, _mm256_srli_epi32(y, 18));
}

// Two vectors' points at once: the products' upper halves (column from the even word, row
// from the odd one) of the first vector are moved down into the even lanes, next to the second
// vector's, so that the test works on eight points. The unsigned compare (row - 1) < room is a
// signed one on values biased by 2^31.
MCAREA_AVX2 __m256i CountHits(__m256i first, __m256i second, __m256i counts) {
  const __m256i c200 = Set(200);
  const __m256i c100 = Set(100);
  const __m256i column = _mm256_blend_epi32(_mm256_srli_epi64(_mm256_mul_epu32(first, c200), 32),
                                            _mm256_mul_epu32(second, c200), 0xAA);
  const __m256i row = _mm256_blend_epi32(
      _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(first, 32), c100), 32),
      _mm256_mul_epu32(_mm256_srli_epi64(second, 32), c100), 0xAA);
  const __m256i room = _mm256_min_epu32(column, _mm256_sub_epi32(c200, column));
  const __m256i below_biased = _mm256_add_epi32(row, Set(0x7FFFFFFFu));
  const __m256i room_biased = _mm256_xor_si256(room, Set(0x80000000u));
  return _mm256_sub_epi32(counts, _mm256_cmpgt_epi32(room_biased, below_biased));
}

// The operand 227 words back where it straddles the block's end (the old last words and the new
// first ones), from two aligned loads. Further on a plain unaligned load is faster: the stores it
// reads are far enough back to have left the store buffer.
MCAREA_AVX2 __m256i StraddlingOperand(const std::uint32_t* low, const std::uint32_t* high) {
  const __m256i lo = _mm256_load_si256(reinterpret_cast<const __m256i*>(low));
  const __m256i hi = _mm256_load_si256(reinterpret_cast<const __m256i*>(high));
  const __m256i middle = _mm256_permute2x128_si256(lo, hi, 0x21);
  return _mm256_alignr_epi8(hi, middle, 4);
}

MCAREA_AVX2 __m256i LoadU(const std::uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

MCAREA_AVX2 __m256i Step(std::uint32_t* s, int k, __m256i op) {
  const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(s + k));
  const __m256i fresh = Twist(a, LoadU(s + k + 1), op);
  _mm256_store_si256(reinterpret_cast<__m256i*>(s + k), fresh);
  return fresh;
}

template <bool kCount>
MCAREA_AVX2 __m256i Count(__m256i first, __m256i second, __m256i counts) {
  if constexpr (kCount) counts = CountHits(Temper8(first), Temper8(second), counts);
  return counts;
}

// Two vectors per step, so that the points of both are tested together.
template <bool kCount>
MCAREA_AVX2 __m256i RegenerateBody(std::uint32_t* s) {
  __m256i counts = _mm256_setzero_si256();
  {
    const __m256i first = Step(s, 0, LoadU(s + 397));
    s[kStateWords] = s[0];  // the last word's regeneration reads the new first word
    counts = Count<kCount>(first, Step(s, 8, LoadU(s + 405)), counts);
  }
  for (int k = 16; k < 224; k += 2 * kLanes) {
    const __m256i first = Step(s, k, LoadU(s + k + 397));
    counts = Count<kCount>(first, Step(s, k + 8, LoadU(s + k + 405)), counts);
  }
  {
    // Words 621..623 are still old here, 0..4 already new.
    const __m256i first = Step(s, 224, StraddlingOperand(s + 616, s));
    counts = Count<kCount>(first, Step(s, 232, StraddlingOperand(s, s + 8)), counts);
  }
  for (int k = 240; k < kStateWords; k += 2 * kLanes) {
    const __m256i first = Step(s, k, LoadU(s + k - 227));
    counts = Count<kCount>(first, Step(s, k + 8, LoadU(s + k - 219)), counts);
  }
  return counts;
}

__attribute__((target("avx2"))) void Regenerate(GeneratorBlock& block) {
  RegenerateBody<false>(block.words);
}

__attribute__((target("avx2"))) std::uint64_t RegenerateCount(GeneratorBlock& block) {
  alignas(32) std::uint32_t lanes[kLanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), RegenerateBody<true>(block.words));
  std::uint64_t hits = 0;
  for (std::uint32_t lane : lanes) hits += lane;
  return hits;
}

__attribute__((target("avx2"))) void Temper(const std::uint32_t* in, std::uint32_t* out,
                                            int count) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Temper8(LoadU(in + i)));
  }
  for (; i < count; ++i) out[i] = estimation::Temper(in[i]);
}

__attribute__((target("avx2"))) void AccumulateWindows(const std::uint64_t* bits, int bit_count,
                                                       const std::uint32_t* sequence,
                                                       std::uint32_t* window) {
  constexpr int kPart = 13;  // six passes of thirteen vectors keep the window in registers
  constexpr int kParts = kStateWords / kLanes / kPart;
  for (int part = 0; part < kParts; ++part) {
    std::uint32_t* out = window + part * kPart * kLanes;
    __m256i acc[kPart];
    for (int v = 0; v < kPart; ++v) acc[v] = LoadU(out + v * kLanes);
    for (int w = 0; w * 64 < bit_count; ++w) {
      for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
        const int i = w * 64 + __builtin_ctzll(set);
        if (i >= bit_count) break;
        const std::uint32_t* source = sequence + i + part * kPart * kLanes;
        for (int v = 0; v < kPart; ++v)
          acc[v] = _mm256_xor_si256(acc[v], LoadU(source + v * kLanes));
      }
    }
    for (int v = 0; v < kPart; ++v) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + v * kLanes), acc[v]);
    }
  }
}

// The primitives of runs side by side: eight runs in the lanes, two vectors of them at once.
struct Lanes8 {
  using V = __m256i;
  static constexpr int kLanes = 8;
  MCAREA_AVX2 static V Set(std::uint32_t u) { return estimation::Set(u); }
  MCAREA_AVX2 static V Load(const std::uint32_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  }
  MCAREA_AVX2 static void Store(std::uint32_t* p, V v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
  }
  MCAREA_AVX2 static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
  MCAREA_AVX2 static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
  MCAREA_AVX2 static V Mul(V a, V b) { return _mm256_mullo_epi32(a, b); }
  MCAREA_AVX2 static V SeedNext(V x, V i) {
    return _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_xor_si256(x, _mm256_srli_epi32(x, 30)), Set(1812433253u)), i);
  }
  MCAREA_AVX2 static V Twist(V a, V b, V op) { return estimation::Twist(a, b, op); }
  MCAREA_AVX2 static V Temper(V y) { return Temper8(y); }
  // The upper halves of the products: the even lanes' moved down, the odd lanes' in place.
  MCAREA_AVX2 static V Scale(V words, std::uint32_t n) {
    const __m256i factor = Set(n);
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(words, factor), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(words, 32), factor);
    return _mm256_blend_epi32(even, odd, 0xAA);
  }
  MCAREA_AVX2 static V Column(V word) { return Scale(word, 200u); }
  MCAREA_AVX2 static V Row(V word) { return Scale(word, 100u); }
  // (row - 1) < room unsigned, as a signed compare of values biased by 2^31.
  MCAREA_AVX2 static V Hits(V column, V row) {
    const __m256i room = _mm256_min_epu32(column, _mm256_sub_epi32(Set(200u), column));
    const __m256i below_biased = _mm256_add_epi32(row, Set(0x7FFFFFFFu));
    return _mm256_cmpgt_epi32(_mm256_xor_si256(room, Set(0x80000000u)), below_biased);
  }
};

__attribute__((target("avx2"))) void SampleLanes(std::uint32_t first_seed, std::int32_t n,
                                                 LaneWorkspace& work, LaneCounts& out,
                                                 bool count_cells) {
  lane_runs::SampleLanes<lane_runs::Doubled<Lanes8>>(first_seed, n, work, out, count_cells);
}

const SamplingKernel kAvx2 = {KernelKind::kAvx2,
                              "avx2",
                              Regenerate,
                              RegenerateCount,
                              Temper,
                              AccumulateWindows,
                              lane_runs::Doubled<Lanes8>::kLanes,
                              SampleLanes};

}  // namespace

const SamplingKernel* Avx2Kernel() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported ? &kAvx2 : nullptr;
}

#else

const SamplingKernel* Avx2Kernel() {
  return nullptr;
}

#endif

}  // namespace estimation
