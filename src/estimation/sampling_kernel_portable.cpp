// The kernel for machines without wide vectors, and the choice between kernels.
#include <algorithm>

#include "estimation/sampling_kernels.h"

namespace estimation {

namespace {

void Regenerate(GeneratorBlock& block) {
  RegenerateBlock(block.words);
}

// Tempers copies of the words and leaves the block itself untempered, because the next
// regeneration must start from the raw state.
std::uint64_t RegenerateCount(GeneratorBlock& block) {
  RegenerateBlock(block.words);
  std::uint64_t hits = 0;
  for (int k = 0; k < kStateWords; k += 2) {
    // The bool adds 0 or 1: column 150 with row 50 hits (room 50, 49 < 50), and row 51 misses.
    hits += IsHitCell(ScaleColumn(estimation::Temper(block.words[k])),
                      ScaleRow(estimation::Temper(block.words[k + 1])));
  }
  return hits;
}

void Temper(const std::uint32_t* in, std::uint32_t* out, int count) {
  // The qualified name is needed, since a plain Temper would find this three-argument function
  // first.
  for (int i = 0; i < count; ++i) out[i] = estimation::Temper(in[i]);
}

// XORs into whatever window already holds, so the caller sets its starting value. With the last
// bit set, the reads reach sequence[bit_count + 622].
void AccumulateWindows(const std::uint64_t* bits, int bit_count, const std::uint32_t* sequence,
                       std::uint32_t* window) {
  for (int w = 0; w * 64 < bit_count; ++w) {
    for (std::uint64_t set = bits[w]; set != 0; set &= set - 1) {
      const int i = w * 64 + __builtin_ctzll(set);
      // Bits come lowest first, so the remaining ones are out of range too: with bit_count 70, bit
      // 6 of word 1 gives i = 70 and ends the word.
      if (i >= bit_count) break;
      const std::uint32_t* source = sequence + i;
      for (int j = 0; j < kStateWords; ++j) window[j] ^= source[j];
    }
  }
}

// Runs one at a time, block by block as the single run's loops go (which the compiler
// vectorises where it can).
void SampleLanes(std::uint32_t first_seed, std::int32_t n, LaneWorkspace& work, LaneCounts& out,
                 bool count_cells) {
  std::uint32_t* s = work.state;
  std::uint64_t* cells = work.cells.bits[0];
  // The workspace is reused between groups, so marks of an earlier run would otherwise be counted
  // again.
  if (count_cells) std::fill(cells, cells + kCellWords, std::uint64_t{0});
  SeedState(first_seed, s);
  std::uint32_t hits = 0;
  std::int64_t unreported = 0;
  const auto report = [&] {
    if (work.points_done != nullptr && unreported > 0) {
      // With this kernel's single lane, a counted_lanes of 0 keeps the run's points out of the
      // shared total.
      work.points_done->fetch_add(unreported * work.counted_lanes, std::memory_order_relaxed);
    }
    unreported = 0;
  };
  // Counting from 1 puts the first look at the stop flag after 255 blocks, or 79,560 points.
  for (std::int32_t left = n, blocks = 1; left > 0; ++blocks) {
    if (blocks % kWatchBlocks == 0) {
      report();
      if (work.stop != nullptr && work.stop->load(std::memory_order_relaxed)) break;
    }
    RegenerateBlock(s);
    // The last block may be used in part: n = 1000 takes 312, 312, 312 and then 64 points.
    const int points = left < kStateWords / 2 ? static_cast<int>(left) : kStateWords / 2;
    unreported += points;
    for (int p = 0; p < points; ++p) {
      const std::uint32_t column = ScaleColumn(estimation::Temper(s[2 * p]));
      const std::uint32_t row = ScaleRow(estimation::Temper(s[2 * p + 1]));
      hits += IsHitCell(column, row);
      if (count_cells) {
        // At most 99 * 200 + 199 = 19999, which is bit 31 of word 312, the last of the 313 words.
        const std::uint32_t index = row * 200u + column;
        cells[index >> 6] |= std::uint64_t{1} << (index & 63u);
      }
    }
    left -= points;
  }
  // Adds the points since the last report; after a stop nothing is left to add.
  report();
  out.hits[0] = hits;
  if (!count_cells) return;
  int marked = 0;
  for (int w = 0; w < kCellWords; ++w) marked += __builtin_popcountll(cells[w]);
  out.cells_hit[0] = marked;
}

// The initialisers are positional and must follow the field order of SamplingKernel.
const SamplingKernel kPortable = {
    KernelKind::kPortable, "portable", Regenerate, RegenerateCount, Temper,
    AccumulateWindows,     1,          SampleLanes};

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
  // Tested before the AVX-512 kernel, which would otherwise win on a machine that has both. Other
  // kinds simply fall through in order of preference, so the result's kind can differ from the one
  // requested.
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
  // Reached only by a value outside the enumerators, as the switch covers them all.
  return "?";
}

}  // namespace estimation
