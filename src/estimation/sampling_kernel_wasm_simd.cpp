// The kernel for WebAssembly with 128-bit vectors: four words, two points per vector. A module
// either has these instructions or not (the browser checks the whole module before it runs), so
// the build that has them is the one the page loads where the browser supports them.
#include "estimation/sampling_kernels.h"

#if defined(__wasm_simd128__)
#define MCAREA_HAVE_WASM_SIMD_KERNEL 1
#include <wasm_simd128.h>

#include "estimation/lane_runs.h"
#include "estimation/sampling_kernel_four_lanes.h"
#endif

namespace estimation {

#ifdef MCAREA_HAVE_WASM_SIMD_KERNEL

namespace {

struct WasmSimdOps {
  using V = v128_t;

  static v128_t Load(const std::uint32_t* p) { return wasm_v128_load(p); }

  static v128_t Zero() { return wasm_i32x4_splat(0); }

  static void Store(std::uint32_t* p, v128_t v) { wasm_v128_store(p, v); }

  static v128_t Xor(v128_t a, v128_t b) { return wasm_v128_xor(a, b); }

  // y = (a & upper) | (b & lower); new = op ^ (y >> 1) ^ (b odd ? matrix : 0).
  static v128_t Twist(v128_t a, v128_t b, v128_t op) {
    const v128_t y = wasm_v128_bitselect(a, b, wasm_u32x4_splat(0x80000000u));
    const v128_t odd = wasm_i32x4_shr(wasm_i32x4_shl(b, 31), 31);
    const v128_t magic = wasm_v128_and(odd, wasm_u32x4_splat(0x9908B0DFu));
    return wasm_v128_xor(wasm_v128_xor(op, wasm_u32x4_shr(y, 1)), magic);
  }

  static v128_t Temper4(v128_t y) {
    y = wasm_v128_xor(y, wasm_u32x4_shr(y, 11));
    y = wasm_v128_xor(y, wasm_v128_and(wasm_i32x4_shl(y, 7), wasm_u32x4_splat(0x9D2C5680u)));
    y = wasm_v128_xor(y, wasm_v128_and(wasm_i32x4_shl(y, 15), wasm_u32x4_splat(0xEFC60000u)));
    return wasm_v128_xor(y, wasm_u32x4_shr(y, 18));
  }

  // ScaleWord lane by lane, by the factors' lanes: with word = h * 2^16 + l, the upper half of
  // word * n is (h * n + (l * n) / 2^16) / 2^16, every product and sum within 32 bits (n <= 200).
  static v128_t Scale(v128_t words, v128_t factors) {
    const v128_t high = wasm_i32x4_mul(wasm_u32x4_shr(words, 16), factors);
    const v128_t low = wasm_i32x4_mul(wasm_v128_and(words, wasm_u32x4_splat(0xFFFFu)), factors);
    return wasm_u32x4_shr(wasm_i32x4_add(high, wasm_u32x4_shr(low, 16)), 16);
  }

  // The two points of a vector (column word, row word, column word, row word): a hit where
  // 0 < row <= min(column, 200 - column), as IsHitCell tests. The scaled words stay where they
  // are: the rows are moved down next to their columns, and a point's odd lane then holds a zero
  // row, which never counts.
  static v128_t CountHits(v128_t words, v128_t counts) {
    const v128_t scaled = Scale(words, wasm_u32x4_make(200u, 100u, 200u, 100u));
    const v128_t room = wasm_u32x4_min(scaled, wasm_i32x4_sub(wasm_u32x4_splat(200u), scaled));
    const v128_t row = wasm_u64x2_shr(scaled, 32);
    const v128_t hit =
        wasm_v128_andnot(wasm_i32x4_gt(row, wasm_i32x4_splat(0)), wasm_i32x4_gt(row, room));
    return wasm_i32x4_sub(counts, hit);
  }

  static std::uint64_t Sum(v128_t counts) {
    return std::uint64_t{wasm_u32x4_extract_lane(counts, 0)} + wasm_u32x4_extract_lane(counts, 1) +
           wasm_u32x4_extract_lane(counts, 2) + wasm_u32x4_extract_lane(counts, 3);
  }
};

// The primitives of runs side by side, four runs in the lanes.
struct WasmSimdLanes : WasmSimdOps {
  static constexpr int kLanes = four_lanes::kLanes;
  static v128_t Set(std::uint32_t u) { return wasm_u32x4_splat(u); }
  static v128_t Add(v128_t a, v128_t b) { return wasm_i32x4_add(a, b); }
  static v128_t Sub(v128_t a, v128_t b) { return wasm_i32x4_sub(a, b); }
  static v128_t Mul(v128_t a, v128_t b) { return wasm_i32x4_mul(a, b); }
  static v128_t SeedNext(v128_t x, v128_t i) {
    return wasm_i32x4_add(wasm_i32x4_mul(wasm_v128_xor(x, wasm_u32x4_shr(x, 30)), Set(1812433253u)),
                          i);
  }
  static v128_t Temper(v128_t y) { return Temper4(y); }
  static v128_t Column(v128_t word) { return Scale(word, Set(200u)); }
  static v128_t Row(v128_t word) { return Scale(word, Set(100u)); }
  static v128_t Hits(v128_t column, v128_t row) {
    const v128_t room = wasm_u32x4_min(column, wasm_i32x4_sub(Set(200u), column));
    return wasm_v128_andnot(wasm_i32x4_gt(row, wasm_i32x4_splat(0)), wasm_i32x4_gt(row, room));
  }
};

void SampleLanes(std::uint32_t first_seed, std::int32_t n, LaneWorkspace& work, LaneCounts& out,
                 bool count_cells) {
  lane_runs::SampleLanes<WasmSimdLanes>(first_seed, n, work, out, count_cells);
}

const SamplingKernel kWasmSimd = {KernelKind::kWasmSimd,
                                  "wasm_simd128",
                                  four_lanes::Regenerate<WasmSimdOps>,
                                  four_lanes::RegenerateCount<WasmSimdOps>,
                                  four_lanes::Temper<WasmSimdOps>,
                                  four_lanes::AccumulateWindows<WasmSimdOps>,
                                  WasmSimdLanes::kLanes,
                                  SampleLanes};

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
