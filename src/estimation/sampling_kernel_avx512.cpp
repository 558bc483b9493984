// The kernel for machines with 512-bit vectors: sixteen words, eight points per step. Compiled
// for that instruction set function by function, so the rest of the program runs anywhere.
#include "estimation/sampling_kernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define MCAREA_HAVE_AVX512_KERNEL 1
#include <immintrin.h>
// The compiler's own intrinsics start some vectors from an undefined value on purpose.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// The loops of runs side by side, compiled for this instruction set (they use no other header).
// (clang, which builds the fuzzers, takes no target pragma: an attribute on each function.)
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
#include "estimation/lane_runs.h"
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace estimation {

#ifdef MCAREA_HAVE_AVX512_KERNEL

#define MCAREA_AVX512 __attribute__((target("avx512f"), always_inline)) inline

namespace {

constexpr int kLanes = 16;

// y = (a & upper) | (b & lower); new = op ^ (y >> 1) ^ (b odd ? matrix : 0).
MCAREA_AVX512 __m512i Twist(__m512i a, __m512i b, __m512i op) {
  const __m512i upper = _mm512_set1_epi32(static_cast<int>(0x80000000u));
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i matrix = _mm512_set1_epi32(static_cast<int>(0x9908B0DFu));
  // upper ? a : b, with a (no longer needed) in the place the instruction overwrites.
  const __m512i y = _mm512_ternarylogic_epi32(a, b, upper, 0xE4);
  const __mmask16 odd = _mm512_test_epi32_mask(b, one);
  const __m512i mixed = _mm512_xor_si512(op, _mm512_srli_epi32(y, 1));
  return _mm512_mask_xor_epi32(mixed, odd, mixed, matrix);
}

MCAREA_AVX512 __m512i Temper16(__m512i y) {
  y = _mm512_xor_si512(y, _mm512_srli_epi32(y, 11));
  y = _mm512_ternarylogic_epi32(y, _mm512_slli_epi32(y, 7),
                                _mm512_set1_epi32(static_cast<int>(0x9D2C5680u)), 0x78);
  y = _mm512_ternarylogic_epi32(y, _mm512_slli_epi32(y, 15),
                                _mm512_set1_epi32(static_cast<int>(0xEFC60000u)), 0x78);
  return _mm512_xor_si512(y, _mm512_srli_epi32(y, 18));
}

// The operand 227 words back where it straddles the block's end: the old last words and the
// new first ones, from two aligned loads.
MCAREA_AVX512 __m512i StraddlingOperand(const std::uint32_t* low, const std::uint32_t* high) {
  return _mm512_alignr_epi32(_mm512_load_si512(high), _mm512_load_si512(low), 13);
}

// Two vectors' points at once: the odd lanes of both vectors' products (the upper halves, the
// column from the even word and the row from the odd one) gathered into one vector of sixteen.
MCAREA_AVX512 __m512i CountHits(__m512i first, __m512i second, __m512i counts) {
  const __m512i c200 = _mm512_set1_epi32(200);
  const __m512i c100 = _mm512_set1_epi32(100);
  const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  const __m512i column =
      _mm512_permutex2var_epi32(_mm512_mul_epu32(first, c200), odd, _mm512_mul_epu32(second, c200));
  const __m512i row =
      _mm512_permutex2var_epi32(_mm512_mul_epu32(_mm512_srli_epi64(first, 32), c100), odd,
                                _mm512_mul_epu32(_mm512_srli_epi64(second, 32), c100));
  const __m512i room = _mm512_min_epu32(column, _mm512_sub_epi32(c200, column));
  const __m512i below = _mm512_sub_epi32(row, _mm512_set1_epi32(1));
  const __mmask16 hit = _mm512_cmplt_epu32_mask(below, room);
  return _mm512_mask_sub_epi32(counts, hit, counts, _mm512_set1_epi32(-1));
}

MCAREA_AVX512 __m512i Step(std::uint32_t* s, int k, __m512i op) {
  const __m512i a = _mm512_load_si512(s + k);
  const __m512i b = _mm512_loadu_si512(s + k + 1);
  const __m512i fresh = Twist(a, b, op);
  _mm512_store_si512(s + k, fresh);
  return fresh;
}

template <bool kCount>
MCAREA_AVX512 __m512i Count(__m512i first, __m512i second, __m512i counts) {
  if constexpr (kCount) counts = CountHits(Temper16(first), Temper16(second), counts);
  return counts;
}

// Two vectors per step, so that the points of both are tested together; 39 vectors in all.
template <bool kCount>
MCAREA_AVX512 __m512i RegenerateBody(std::uint32_t* s) {
  __m512i counts = _mm512_setzero_si512();
  {
    const __m512i first = Step(s, 0, _mm512_loadu_si512(s + 397));
    s[kStateWords] = s[0];  // the last word's regeneration reads the new first word
    counts = Count<kCount>(first, Step(s, 16, _mm512_loadu_si512(s + 413)), counts);
  }
  for (int k = 32; k < 224; k += 2 * kLanes) {
    const __m512i first = Step(s, k, _mm512_loadu_si512(s + k + 397));
    counts = Count<kCount>(first, Step(s, k + 16, _mm512_loadu_si512(s + k + 413)), counts);
  }
  {
    // Words 621..623 are still old here, 0..12 already new.
    const __m512i first = Step(s, 224, StraddlingOperand(s + 608, s));
    counts = Count<kCount>(first, Step(s, 240, _mm512_loadu_si512(s + 13)), counts);
  }
  for (int k = 256; k < kStateWords - kLanes; k += 2 * kLanes) {
    const __m512i first = Step(s, k, _mm512_loadu_si512(s + k - 227));
    counts = Count<kCount>(first, Step(s, k + 16, _mm512_loadu_si512(s + k - 211)), counts);
  }
  const __m512i last = Step(s, kStateWords - kLanes, _mm512_loadu_si512(s + 381));
  if constexpr (kCount) counts = CountHits(Temper16(last), _mm512_setzero_si512(), counts);
  return counts;
}

__attribute__((target("avx512f"))) void Regenerate(GeneratorBlock& block) {
  RegenerateBody<false>(block.words);
}

__attribute__((target("avx512f"))) std::uint64_t RegenerateCount(GeneratorBlock& block) {
  return static_cast<std::uint32_t>(_mm512_reduce_add_epi32(RegenerateBody<true>(block.words)));
}

__attribute__((target("avx512f"))) void Temper(const std::uint32_t* in, std::uint32_t* out,
                                               int count) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    _mm512_storeu_si512(out + i, Temper16(_mm512_loadu_si512(in + i)));
  }
  if (i < count) {
    const __mmask16 rest = static_cast<__mmask16>((1u << (count - i)) - 1u);
    _mm512_mask_storeu_epi32(out + i, rest, Temper16(_mm512_maskz_loadu_epi32(rest, in + i)));
  }
}

__attribute__((target("avx512f"))) void AccumulateWindows(const std::uint64_t* bits, int bit_count,
                                                          const std::uint32_t* sequence,
                                                          std::uint32_t* window) {
  constexpr int kVectors = kStateWords / kLanes;  // 39
  // Three passes of thirteen vectors each keep the running window in registers.
  for (int part = 0; part < 3; ++part) {
    constexpr int kPart = kVectors / 3;
    __m512i acc[kPart];
    for (int v = 0; v < kPart; ++v) {
      acc[v] = _mm512_loadu_si512(window + (part * kPart + v) * kLanes);
    }
    for (int w = 0; w * 64 < bit_count; ++w) {
      for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
        const int i = w * 64 + __builtin_ctzll(set);
        if (i >= bit_count) break;
        const std::uint32_t* source = sequence + i + part * kPart * kLanes;
        for (int v = 0; v < kPart; ++v) {
          acc[v] = _mm512_xor_si512(acc[v], _mm512_loadu_si512(source + v * kLanes));
        }
      }
    }
    for (int v = 0; v < kPart; ++v) {
      _mm512_storeu_si512(window + (part * kPart + v) * kLanes, acc[v]);
    }
  }
}

// The primitives of runs side by side, sixteen runs in the lanes.
struct Lanes16 {
  using V = __m512i;
  static constexpr int kLanes = 16;
  MCAREA_AVX512 static V Set(std::uint32_t u) { return _mm512_set1_epi32(static_cast<int>(u)); }
  MCAREA_AVX512 static V Load(const std::uint32_t* p) { return _mm512_load_si512(p); }
  MCAREA_AVX512 static void Store(std::uint32_t* p, V v) { _mm512_store_si512(p, v); }
  MCAREA_AVX512 static V Add(V a, V b) { return _mm512_add_epi32(a, b); }
  MCAREA_AVX512 static V Sub(V a, V b) { return _mm512_sub_epi32(a, b); }
  MCAREA_AVX512 static V Mul(V a, V b) { return _mm512_mullo_epi32(a, b); }
  MCAREA_AVX512 static V SeedNext(V x, V i) {
    return _mm512_add_epi32(
        _mm512_mullo_epi32(_mm512_xor_si512(x, _mm512_srli_epi32(x, 30)), Set(1812433253u)), i);
  }
  MCAREA_AVX512 static V Twist(V a, V b, V op) { return estimation::Twist(a, b, op); }
  MCAREA_AVX512 static V Temper(V y) { return Temper16(y); }
  // The upper halves of the products: the even lanes' moved down, the odd lanes' in place.
  MCAREA_AVX512 static V Scale(V words, std::uint32_t n) {
    const __m512i factor = Set(n);
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(words, factor), 32);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(words, 32), factor);
    return _mm512_mask_blend_epi32(0xAAAA, even, odd);
  }
  MCAREA_AVX512 static V Column(V word) { return Scale(word, 200u); }
  MCAREA_AVX512 static V Row(V word) { return Scale(word, 100u); }
  MCAREA_AVX512 static V Hits(V column, V row) {
    const __m512i room = _mm512_min_epu32(column, _mm512_sub_epi32(Set(200u), column));
    const __mmask16 hit = _mm512_cmplt_epu32_mask(_mm512_sub_epi32(row, Set(1u)), room);
    return _mm512_maskz_mov_epi32(hit, Set(0xFFFFFFFFu));
  }
};

__attribute__((target("avx512f"))) void SampleLanes(std::uint32_t first_seed, std::int32_t n,
                                                    LaneWorkspace& work, LaneCounts& out,
                                                    bool count_cells) {
  lane_runs::SampleLanes<Lanes16>(first_seed, n, work, out, count_cells);
}

const SamplingKernel kAvx512 = {KernelKind::kAvx512, "avx512",   Regenerate,
                                RegenerateCount,     Temper,     AccumulateWindows,
                                Lanes16::kLanes,     SampleLanes};

}  // namespace

const SamplingKernel* Avx512Kernel() {
  static const bool supported = __builtin_cpu_supports("avx512f");
  return supported ? &kAvx512 : nullptr;
}

#else

const SamplingKernel* Avx512Kernel() {
  return nullptr;
}

#endif

}  // namespace estimation
