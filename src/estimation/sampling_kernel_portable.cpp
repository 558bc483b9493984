// The kernel for machines without wide vectors, and the choice between kernels.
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

const SamplingKernel kPortable = {KernelKind::kPortable, "portable", Regenerate,
                                  RegenerateCount,       Temper,     AccumulateWindows};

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
