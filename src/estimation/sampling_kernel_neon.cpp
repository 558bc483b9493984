// The kernel for 64-bit ARM with its 128-bit vectors (Advanced SIMD, which every such processor
// has): four words, two points per vector, as the WebAssembly kernel works.
#include "estimation/sampling_kernels.h"

#if defined(__aarch64__)
#define MCAREA_HAVE_NEON_KERNEL 1
#include <arm_neon.h>

#include "estimation/lane_runs.h"
#include "estimation/sampling_kernel_four_lanes.h"
#endif

namespace estimation {

#ifdef MCAREA_HAVE_NEON_KERNEL

namespace {

struct NeonOps {
  using V = uint32x4_t;

  static uint32x4_t Load(const std::uint32_t* p) { return vld1q_u32(p); }

  static uint32x4_t Zero() { return vdupq_n_u32(0u); }

  static void Store(std::uint32_t* p, uint32x4_t v) { vst1q_u32(p, v); }

  static uint32x4_t Xor(uint32x4_t a, uint32x4_t b) { return veorq_u32(a, b); }

  // y = (a & upper) | (b & lower); new = op ^ (y >> 1) ^ (b odd ? matrix : 0).
  static uint32x4_t Twist(uint32x4_t a, uint32x4_t b, uint32x4_t op) {
    const uint32x4_t y = vbslq_u32(vdupq_n_u32(0x80000000u), a, b);
    const uint32x4_t magic = vandq_u32(vtstq_u32(b, vdupq_n_u32(1u)), vdupq_n_u32(0x9908B0DFu));
    return veorq_u32(veorq_u32(op, vshrq_n_u32(y, 1)), magic);
  }

  static uint32x4_t Temper4(uint32x4_t y) {
    y = veorq_u32(y, vshrq_n_u32(y, 11));
    y = veorq_u32(y, vandq_u32(vshlq_n_u32(y, 7), vdupq_n_u32(0x9D2C5680u)));
    y = veorq_u32(y, vandq_u32(vshlq_n_u32(y, 15), vdupq_n_u32(0xEFC60000u)));
    return veorq_u32(y, vshrq_n_u32(y, 18));
  }

  // ScaleWord lane by lane, by the factors' lanes: with word = h * 2^16 + l, the upper half of
  // word * n is (h * n + (l * n) / 2^16) / 2^16, every product and sum within 32 bits (n <= 200).
  static uint32x4_t Scale(uint32x4_t words, uint32x4_t factors) {
    const uint32x4_t high = vmulq_u32(vshrq_n_u32(words, 16), factors);
    const uint32x4_t low = vmulq_u32(vandq_u32(words, vdupq_n_u32(0xFFFFu)), factors);
    return vshrq_n_u32(vaddq_u32(high, vshrq_n_u32(low, 16)), 16);
  }

  // The two points of a vector (column word, row word, column word, row word): a hit where
  // 0 < row <= min(column, 200 - column), as IsHitCell tests. The rows are moved down next to
  // their columns; a point's odd lane then holds a zero row, which never counts.
  static uint32x4_t CountHits(uint32x4_t words, uint32x4_t counts) {
    static constexpr std::uint32_t kFactors[four_lanes::kLanes] = {200u, 100u, 200u, 100u};
    const uint32x4_t scaled = Scale(words, vld1q_u32(kFactors));
    const uint32x4_t room = vminq_u32(scaled, vsubq_u32(vdupq_n_u32(200u), scaled));
    const uint32x4_t row = vreinterpretq_u32_u64(vshrq_n_u64(vreinterpretq_u64_u32(scaled), 32));
    const uint32x4_t hit = vbicq_u32(vcgtq_u32(row, vdupq_n_u32(0u)), vcgtq_u32(row, room));
    return vsubq_u32(counts, hit);  // a hit's lane is all ones: minus -1
  }

  static std::uint64_t Sum(uint32x4_t counts) { return vaddvq_u32(counts); }
};

// The primitives of runs side by side, four runs in the lanes.
struct NeonLanes : NeonOps {
  static constexpr int kLanes = four_lanes::kLanes;
  static uint32x4_t Set(std::uint32_t u) { return vdupq_n_u32(u); }
  static uint32x4_t Add(uint32x4_t a, uint32x4_t b) { return vaddq_u32(a, b); }
  static uint32x4_t Sub(uint32x4_t a, uint32x4_t b) { return vsubq_u32(a, b); }
  static uint32x4_t Mul(uint32x4_t a, uint32x4_t b) { return vmulq_u32(a, b); }
  static uint32x4_t SeedNext(uint32x4_t x, uint32x4_t i) {
    return vaddq_u32(vmulq_u32(veorq_u32(x, vshrq_n_u32(x, 30)), Set(1812433253u)), i);
  }
  static uint32x4_t Temper(uint32x4_t y) { return Temper4(y); }
  static uint32x4_t Column(uint32x4_t word) { return Scale(word, Set(200u)); }
  static uint32x4_t Row(uint32x4_t word) { return Scale(word, Set(100u)); }
  static uint32x4_t Hits(uint32x4_t column, uint32x4_t row) {
    const uint32x4_t room = vminq_u32(column, vsubq_u32(Set(200u), column));
    return vbicq_u32(vcgtq_u32(row, Set(0u)), vcgtq_u32(row, room));
  }
};

void SampleLanes(std::uint32_t first_seed, std::int32_t n, LaneWorkspace& work, LaneCounts& out,
                 bool count_cells) {
  lane_runs::SampleLanes<NeonLanes>(first_seed, n, work, out, count_cells);
}

const SamplingKernel kNeon = {KernelKind::kNeon,
                              "neon",
                              four_lanes::Regenerate<NeonOps>,
                              four_lanes::RegenerateCount<NeonOps>,
                              four_lanes::Temper<NeonOps>,
                              four_lanes::AccumulateWindows<NeonOps>,
                              NeonLanes::kLanes,
                              SampleLanes};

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
