// The kernel for machines without wide vectors, and the choice between kernels.
#include "estimation/lane_runs.h"
#include "estimation/sampling_kernels.h"

namespace estimation {

namespace {

void Regenerate(GeneratorBlock& block) {
  RegenerateBlock(block.words);
}

std::uint64_t RegenerateCount(GeneratorBlock& block) {
  RegenerateBlock(block.words);
  std::uint64_t hits = 0;
  for (int k = 0; k < kStateWords; k += 2) {
    hits += IsHitCell(ScaleColumn(estimation::Temper(block.words[k])),
                      ScaleRow(estimation::Temper(block.words[k + 1])));
  }
  return hits;
}

void Temper(const std::uint32_t* in, std::uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = estimation::Temper(in[i]);
}

void AccumulateWindows(const std::uint64_t* bits, int bit_count, const std::uint32_t* sequence,
                       std::uint32_t* window) {
  for (int w = 0; w * 64 < bit_count; ++w) {
    for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
      const int i = w * 64 + __builtin_ctzll(set);
      if (i >= bit_count) break;
      const std::uint32_t* source = sequence + i;
      for (int j = 0; j < kStateWords; ++j) window[j] ^= source[j];
    }
  }
}

// Runs side by side in plain words, four at a time: the loops a compiler may vectorise.
struct PortableLanes {
  static constexpr int kLanes = 4;
  struct V {
    std::uint32_t w[kLanes];
  };
  template <typename F>
  static V Each(F f) {
    V r;
    for (int l = 0; l < kLanes; ++l) r.w[l] = f(l);
    return r;
  }
  static V Set(std::uint32_t u) {
    return Each([u](int) { return u; });
  }
  static V Load(const std::uint32_t* p) {
    return Each([p](int l) { return p[l]; });
  }
  static void Store(std::uint32_t* p, V v) {
    for (int l = 0; l < kLanes; ++l) p[l] = v.w[l];
  }
  static V Add(V a, V b) {
    return Each([&](int l) { return a.w[l] + b.w[l]; });
  }
  static V Sub(V a, V b) {
    return Each([&](int l) { return a.w[l] - b.w[l]; });
  }
  static V Mul(V a, V b) {
    return Each([&](int l) { return a.w[l] * b.w[l]; });
  }
  static V SeedNext(V x, V i) {
    return Each([&](int l) { return 1812433253u * (x.w[l] ^ (x.w[l] >> 30)) + i.w[l]; });
  }
  static V Twist(V a, V b, V op) {
    return Each([&](int l) {
      const std::uint32_t y = (a.w[l] & 0x80000000u) | (b.w[l] & 0x7FFFFFFFu);
      return op.w[l] ^ (y >> 1) ^ mag01[y & 1u];
    });
  }
  static V Temper(V y) {
    return Each([&](int l) { return estimation::Temper(y.w[l]); });
  }
  static V Column(V word) {
    return Each([&](int l) { return ScaleColumn(word.w[l]); });
  }
  static V Row(V word) {
    return Each([&](int l) { return ScaleRow(word.w[l]); });
  }
  static V Hits(V column, V row) {
    return Each([&](int l) { return IsHitCell(column.w[l], row.w[l]) ? 0xFFFFFFFFu : 0u; });
  }
};

void SampleLanes(std::uint32_t first_seed, std::int32_t n, LaneWorkspace& work, LaneCounts& out,
                 bool count_cells) {
  lane_runs::SampleLanes<PortableLanes>(first_seed, n, work, out, count_cells);
}

const SamplingKernel kPortable = {KernelKind::kPortable, "portable", Regenerate,
                                  RegenerateCount,       Temper,     AccumulateWindows,
                                  PortableLanes::kLanes, SampleLanes};

}  // namespace

const SamplingKernel& PortableKernel() {
  return kPortable;
}

bool KernelSupported(KernelKind kind) {
  switch (kind) {
    case KernelKind::kAuto:
    case KernelKind::kPortable:
      return true;
    case KernelKind::kAvx2:
      return Avx2Kernel() != nullptr;
    case KernelKind::kAvx512:
      return Avx512Kernel() != nullptr;
    case KernelKind::kWasmSimd:
      return WasmSimdKernel() != nullptr;
    case KernelKind::kNeon:
      return NeonKernel() != nullptr;
  }
  return false;
}

const SamplingKernel& SelectKernel(KernelKind kind) {
  if (kind == KernelKind::kPortable) return kPortable;
  if (kind == KernelKind::kAvx2 && Avx2Kernel()) return *Avx2Kernel();
  if (const SamplingKernel* fastest = Avx512Kernel()) return *fastest;
  if (const SamplingKernel* wide = Avx2Kernel()) return *wide;
  if (const SamplingKernel* vectors = WasmSimdKernel()) return *vectors;
  if (const SamplingKernel* vectors = NeonKernel()) return *vectors;
  return kPortable;
}

const char* KernelName(KernelKind kind) {
  switch (kind) {
    case KernelKind::kAuto:
      return "auto";
    case KernelKind::kPortable:
      return "portable";
    case KernelKind::kAvx2:
      return "avx2";
    case KernelKind::kAvx512:
      return "avx512";
    case KernelKind::kWasmSimd:
      return "wasm_simd128";
    case KernelKind::kNeon:
      return "neon";
  }
  return "?";
}

}  // namespace estimation
