/*
 * Checks the global generator word by word against std::mt19937 and against fixed pairs, across
 * block edges, and pins down when a new tick count restarts the sequence. Tests seed through a
 * fake tick source followed by Randomize(), then draw. The generator's state is global, so the
 * fixture resets it before and after each test.
 */
#include "estimation/random_source.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace estimation {
namespace {

class RandomSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandomSource(); }
  void TearDown() override {
    SetTickCountSource(nullptr);
    ResetRandomSource();
  }
  static void SeedWith(std::uint32_t tick) {
    SetTickCountSource([tick] { return tick; });
    Randomize();
  }
  // Named locals fix the draw order, column before row; as arguments of one call the two draws
  // could run in either order.
  static std::vector<std::pair<int, int>> Pairs(int count) {
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < count; ++i) {
      const int x = Random(200);
      const int y = Random(100);
      pairs.emplace_back(x, y);
    }
    return pairs;
  }
};

TEST_F(RandomSourceTest, WordsFollowThePublishedGeneratorAcrossBlocks) {
  for (std::uint32_t seed : {0u, 1u, 5489u, 0x80000000u, 0xFFFFFFFFu}) {
    SeedWith(seed);
    std::mt19937 published(seed);
    for (int i = 0; i < 3 * kStateWords + 5; ++i) {
      ASSERT_EQ(genrand_MT19937(), published()) << "seed " << seed << " word " << i;
    }
  }
}

TEST_F(RandomSourceTest, PairsFromSeedOne) {
  SeedWith(1);
  const auto pairs = Pairs(315);
  const std::vector<std::pair<int, int>> first = {{83, 99}, {144, 93}, {0, 12},  {60, 99},
                                                  {29, 23}, {18, 39},  {37, 38}, {69, 66}};
  EXPECT_EQ(std::vector(pairs.begin(), pairs.begin() + 8), first);
  // Pairs 310 and 311 use the last four words of the first 624-word block; pair 312 begins the
  // next.
  const std::vector<std::pair<int, int>> edge = {
      {183, 54}, {181, 46}, {51, 21}, {22, 44}, {38, 48}};
  EXPECT_EQ(std::vector(pairs.begin() + 310, pairs.end()), edge);
}

TEST_F(RandomSourceTest, UnseededDrawsUseSeedZero) {
  const std::vector<std::pair<int, int>> expected = {{109, 59}, {143, 84}, {120, 85}, {108, 84}};
  EXPECT_EQ(Pairs(4), expected);
  SeedWith(0);
  // The first draw left OldRandSeed at ~0, so seed 0 differs from it and restarts the sequence.
  EXPECT_EQ(Pairs(4), expected);
}

TEST_F(RandomSourceTest, SeedingIsLazyAndLeavesTheComplement) {
  SeedWith(1234);
  EXPECT_EQ(RandSeed, 1234u);
  // Randomize() only stores the seed; this index marks the block as unseeded until the first draw
  // fills it.
  EXPECT_EQ(mti, kStateWords + 1);
  genrand_MT19937();
  EXPECT_EQ(RandSeed, ~1234u);
  EXPECT_EQ(OldRandSeed, ~1234u);
  EXPECT_EQ(mti, 1);
}

TEST_F(RandomSourceTest, SameTickRestartsAndComplementContinues) {
  SeedWith(77);
  const auto first = Pairs(400);
  SeedWith(77);
  EXPECT_EQ(Pairs(400), first);

  // A tick count equal to the complement of the last seed is no change: the sequence goes on.
  std::mt19937 published(77);
  // 400 pairs took 800 words.
  published.discard(800);
  SeedWith(~77u);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(genrand_MT19937(), published()) << i;
}

TEST_F(RandomSourceTest, ScalingTakesTheUpperWordOfTheProduct) {
  // Random(n) = floor(u * n / 2^32): check the stretch edges through the same draws.
  SeedWith(9);
  std::mt19937 published(9);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t u = published();
    const int n = i % 2 ? 100 : 200;
    const int r = Random(n);
    // For example, u = 2^31 with n = 200 gives 100, and the largest u gives 199, so n itself is
    // never reached.
    ASSERT_EQ(r, static_cast<int>((u * static_cast<unsigned>(n)) >> 32));
    ASSERT_GE(r, 0);
    ASSERT_LT(r, n);
  }
}

}  // namespace
}  // namespace estimation
