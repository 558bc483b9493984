// The kernels' cell test against the reference hit test, on every one of the 200 x 100 positions
// a point can take: the scalar form, and each kernel's own vector form through its count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "estimation/sampling_kernels.h"

namespace estimation {
namespace {

constexpr int kColumns = 200;
constexpr int kRows = 100;

bool ReferenceHit(std::uint32_t column, std::uint32_t row) {
  return IsHit(static_cast<double>(column) - 100, static_cast<double>(row));
}

TEST(HitCell, AgreesWithTheReferenceOnEveryPosition) {
  int hits = 0;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    for (std::uint32_t column = 0; column < kColumns; ++column) {
      const bool want = ReferenceHit(column, row);
      ASSERT_EQ(IsHitCell(column, row), want) << column << ',' << row;
      hits += want;
    }
  }
  EXPECT_EQ(hits, 9999) << "2 * 9999 / 20000 is the expected S";
}

// The inverse of the output tempering, one shift at a time.
std::uint32_t Untemper(std::uint32_t y) {
  y ^= y >> 18;
  for (int i = 0; i < 3; ++i) y = y ^ ((y << 15) & 0xEFC60000u);
  std::uint32_t x = y;
  for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9D2C5680u);
  y = x;
  for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
  return x;
}

// The smallest word that scales to `value` out of `range`.
std::uint32_t WordFor(std::uint32_t value, std::uint32_t range) {
  return static_cast<std::uint32_t>(((std::uint64_t{value} << 32) + range - 1) / range);
}

// With the first 228 words zero, word k < 227 of the regenerated block is word k + 397 of the
// old one, so the block's first 113 points can be chosen: these, from `cells` on.
constexpr int kChosenPoints = 113;
GeneratorBlock BlockWith(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& cells,
                         std::size_t first) {
  GeneratorBlock block{};
  for (int k = 0; k < kChosenPoints && first + k < cells.size(); ++k) {
    const auto [column, row] = cells[first + k];
    block.words[397 + 2 * k] = Untemper(WordFor(column, kColumns));
    block.words[397 + 2 * k + 1] = Untemper(WordFor(row, kRows));
  }
  return block;
}

TEST(HitCell, EveryKernelCountsEveryPositionAsTheReference) {
  ASSERT_EQ(Temper(Untemper(0x12345678u)), 0x12345678u);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    for (std::uint32_t column = 0; column < kColumns; ++column) cells.emplace_back(column, row);
  }
  for (KernelKind kind : {KernelKind::kPortable, KernelKind::kAvx2, KernelKind::kAvx512,
                          KernelKind::kWasmSimd, KernelKind::kNeon}) {
    if (!KernelSupported(kind)) continue;
    const SamplingKernel& kernel = SelectKernel(kind);
    for (std::size_t first = 0; first < cells.size(); first += kChosenPoints) {
      GeneratorBlock block = BlockWith(cells, first);
      GeneratorBlock want = block;
      RegenerateBlock(want.words);
      for (int k = 0; k < kChosenPoints && first + k < cells.size(); ++k) {
        ASSERT_EQ(ScaleColumn(Temper(want.words[2 * k])), cells[first + k].first);
        ASSERT_EQ(ScaleRow(Temper(want.words[2 * k + 1])), cells[first + k].second);
      }
      std::uint64_t hits = 0;
      for (int k = 0; k < kStateWords; k += 2) {
        hits +=
            ReferenceHit(ScaleColumn(Temper(want.words[k])), ScaleRow(Temper(want.words[k + 1])));
      }
      ASSERT_EQ(kernel.regenerate_count(block), hits) << kernel.name << ", from cell " << first;
      for (int k = 0; k < kStateWords; ++k) ASSERT_EQ(block.words[k], want.words[k]) << k;
    }
  }
}

}  // namespace
}  // namespace estimation
