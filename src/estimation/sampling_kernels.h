#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "estimation/random_source.h"

namespace estimation {

// One block of the generator as the kernels work on it: the 624 state words, then room for a
// copy of the new first word (the last word's regeneration reads it) and for whole-vector loads.
inline constexpr int kBlockPadding = 16;
struct alignas(64) GeneratorBlock {
  std::uint32_t words[kStateWords + kBlockPadding];
};

// Word to point, exactly as Random(200) and Random(100) scale.
inline std::uint32_t ScaleColumn(std::uint32_t word) {
  return ScaleWord(word, 200u);
}
inline std::uint32_t ScaleRow(std::uint32_t word) {
  return ScaleWord(word, 100u);
}
// Y > 0 and |X| + Y <= 100 with X = column - 100: one unsigned compare, since Y - 1 wraps for
// Y = 0 and 100 - |X| = min(column, 200 - column).
inline bool IsHitCell(std::uint32_t column, std::uint32_t row) {
  const std::uint32_t room = column < 200u - column ? column : 200u - column;
  return row - 1u < room;
}

// The dots one worker has set, one byte per position so that marking needs no read-modify-write
// of shared bits. Once every position is set, marking is a no-op and the worker only counts.
inline constexpr int kDotCells = 200 * 100;
class DotMarker {
 public:
  void Mark(std::uint32_t column, std::uint32_t row) {
    std::uint8_t& cell = cells_[row * 200u + column];
    marked_ += cell ^ 1;
    cell = 1;
  }
  bool Marked(std::uint32_t column, std::uint32_t row) const {
    return cells_[row * 200u + column] != 0;
  }
  bool Full() const { return marked_ == kDotCells; }

 private:
  std::array<std::uint8_t, kDotCells> cells_{};
  int marked_ = 0;
};

// Runs side by side (see lane_runs.h): up to kMaxLanes seeded runs in the lanes of one vector.
inline constexpr int kMaxLanes = 16;
inline constexpr int kCellWords = (kDotCells + 63) / 64;
// A bitmap of the cells each lane's run has put a dot in, for the cells hit.
struct LaneCells {
  std::uint64_t bits[kMaxLanes][kCellWords];
};
// The generators of the lanes (word k of lane l at state[k * lanes + l]) and their cells: about
// 80 KB, made once per worker and used for every group of runs it samples.
struct alignas(64) LaneWorkspace {
  std::uint32_t state[kStateWords * kMaxLanes] = {};
  LaneCells cells = {};
  // Set by the caller, looked at every kWatchBlocks blocks: a flag that ends the group early
  // (its counts then go unread), and a counter that the points of the first `counted_lanes`
  // lanes are added to as they are sampled.
  const std::atomic<bool>* stop = nullptr;
  std::atomic<std::int64_t>* points_done = nullptr;
  int counted_lanes = 0;
};
// About a millisecond of a group's work.
inline constexpr int kWatchBlocks = 256;
struct LaneCounts {
  std::uint32_t hits[kMaxLanes];
  int cells_hit[kMaxLanes];  // only when counted
};

enum class KernelKind { kAuto, kPortable, kAvx2, kAvx512, kWasmSimd, kNeon };

// The machine-specific inner loops. Blocks are 64-byte aligned GeneratorBlocks.
struct SamplingKernel {
  KernelKind kind;
  const char* name;
  // One regeneration of the block in place, as RegenerateBlock does.
  void (*regenerate)(GeneratorBlock& block);
  // Regenerates the block and counts the hits among its 312 points (word 2k is a point's column
  // word, 2k+1 its row word), without marking.
  std::uint64_t (*regenerate_count)(GeneratorBlock& block);
  // out[i] = Temper(in[i]) for count words.
  void (*temper)(const std::uint32_t* in, std::uint32_t* out, int count);
  // window[j] ^= sequence[i + j] for j < 624 and every i < bit_count whose bit is set in bits.
  void (*accumulate_windows)(const std::uint64_t* bits, int bit_count,
                             const std::uint32_t* sequence, std::uint32_t* window);
  // The runs side by side: how many, and the hits (and, when count_cells, the cells hit) of the
  // runs with the seeds first_seed + l (modulo 2^32) for each lane l, n >= 1 points each.
  int lanes;
  void (*sample_lanes)(std::uint32_t first_seed, std::int32_t n, LaneWorkspace& work,
                       LaneCounts& out, bool count_cells);
};

bool KernelSupported(KernelKind kind);
// The kernel asked for, or the fastest this machine supports for kAuto and for a kernel that the
// machine cannot run.
const SamplingKernel& SelectKernel(KernelKind kind);
const char* KernelName(KernelKind kind);

// The machine-specific tables; each is null where the build or the compiler has no such kernel.
const SamplingKernel& PortableKernel();
const SamplingKernel* Avx2Kernel();
const SamplingKernel* Avx512Kernel();
const SamplingKernel* WasmSimdKernel();
const SamplingKernel* NeonKernel();

}  // namespace estimation
