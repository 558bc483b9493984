// Jump-ahead of the generator: the embedded polynomial and jumps of any length.
#include "estimation/generator_jump.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "estimation/random_source.h"

namespace estimation {
namespace {

// Berlekamp-Massey over GF(2), 64 coefficients at a time: the shortest recurrence of the bits.
// Returns the exponents of the characteristic polynomial t^L C(1/t), ascending.
std::vector<int> CharacteristicExponents(const std::vector<std::uint8_t>& bits) {
  const int n = static_cast<int>(bits.size());
  const int words = n / 64 + 2;
  // The sequence reversed, so that the bits a discrepancy needs lie in ascending order.
  std::vector<std::uint64_t> reversed(static_cast<std::size_t>(words) + 1, 0);
  for (int k = 0; k < n; ++k) {
    if (bits[static_cast<std::size_t>(n - 1 - k)]) reversed[k / 64] |= std::uint64_t{1} << (k % 64);
  }
  auto bits_at = [&](int position) {
    const int w = position / 64, shift = position % 64;
    std::uint64_t value = reversed[w] >> shift;
    if (shift) value |= reversed[w + 1] << (64 - shift);
    return value;
  };
  std::vector<std::uint64_t> c(words, 0), b(words, 0);
  c[0] = b[0] = 1;
  int length = 0, gap = 1;
  auto add_shifted = [&](std::vector<std::uint64_t>& to, const std::vector<std::uint64_t>& from,
                         int shift) {
    const int ws = shift / 64, bs = shift % 64;
    for (int w = words - 1; w >= ws; --w) {
      std::uint64_t value = from[w - ws] << bs;
      if (bs && w - ws - 1 >= 0) value |= from[w - ws - 1] >> (64 - bs);
      to[w] ^= value;
    }
  };
  for (int i = 0; i < n; ++i) {
    std::uint64_t acc = 0;
    for (int w = 0; w <= length / 64; ++w) acc ^= c[w] & bits_at(n - 1 - i + 64 * w);
    if (__builtin_parityll(acc) == 0) {
      ++gap;
    } else if (2 * length <= i) {
      const std::vector<std::uint64_t> previous = c;
      add_shifted(c, b, gap);
      length = i + 1 - length;
      b = previous;
      gap = 1;
    } else {
      add_shifted(c, b, gap);
      ++gap;
    }
  }
  std::vector<int> exponents;
  for (int j = length; j >= 0; --j) {
    if ((c[j / 64] >> (j % 64)) & 1u) exponents.push_back(length - j);
  }
  return exponents;
}

TEST(GeneratorJump, EmbeddedPolynomialIsTheGeneratorsOwn) {
  // Bit 0 of the published generator's output; every nonzero bit stream of it has the same
  // minimal polynomial, since the characteristic polynomial is irreducible.
  std::mt19937 published(5489);
  std::vector<std::uint8_t> bits(2 * kCharPolyDegree + 100);
  for (auto& bit : bits) bit = published() & 1u;
  const std::vector<int> derived = CharacteristicExponents(bits);
  ASSERT_EQ(derived.size(), kCharPolyExponents.size());
  for (std::size_t i = 0; i < derived.size(); ++i) {
    EXPECT_EQ(derived[i], kCharPolyExponents[i]) << "term " << i;
  }
}

// The words from a seeded block on, word by word.
std::vector<std::uint32_t> PlainWords(std::uint32_t seed, std::uint64_t count) {
  ResetRandomSource();
  sgenrand_MT19937(seed);
  std::vector<std::uint32_t> x(mt, mt + kStateWords);
  x.resize(count + kStateWords);
  for (std::uint64_t n = kStateWords; n < x.size(); ++n) {
    const std::uint32_t y = (x[n - 624] & 0x80000000u) | (x[n - 623] & 0x7FFFFFFFu);
    x[n] = x[n - 227] ^ (y >> 1) ^ mag01[y & 1u];
  }
  return x;
}

class JumpKernelTest : public ::testing::TestWithParam<KernelKind> {
 protected:
  void SetUp() override {
    if (!KernelSupported(GetParam())) {
      GTEST_SKIP() << "this machine cannot run the " << KernelName(GetParam()) << " kernel";
    }
  }
};

TEST_P(JumpKernelTest, JumpEqualsPlainDraws) {
  const std::uint64_t jumps[] = {0,      1,     2,     226,    227,       623,
                                 624,    625,   1247,  1248,   1249,      19936,
                                 19937,  19938, 20560, 100000, 624 * 777, 624 * 777 + 311,
                                 3000001};
  const std::vector<std::uint32_t> x = PlainWords(4357, 3000001 + 1);
  const SamplingKernel& kernel = SelectKernel(GetParam());
  ASSERT_EQ(kernel.kind, GetParam());
  JumpWorkspace workspace;
  for (std::uint64_t j : jumps) {
    std::uint32_t block[kStateWords];
    std::copy(x.begin(), x.begin() + kStateWords, block);
    ApplyJump(JumpPolynomialFor(j), block, workspace, kernel);
    // Word 0 is right in the one bit that later words depend on.
    EXPECT_EQ(block[0] >> 31, x[j] >> 31) << "jump " << j;
    for (int k = 1; k < kStateWords; ++k) {
      ASSERT_EQ(block[k], x[j + k]) << "jump " << j << " word " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, JumpKernelTest,
                         ::testing::Values(KernelKind::kPortable, KernelKind::kAvx2,
                                           KernelKind::kAvx512, KernelKind::kWasmSimd,
                                           KernelKind::kNeon),
                         [](const auto& info) { return std::string(KernelName(info.param)); });

// Jumps as long as a whole run: two halves give the same block as one jump, and a jumped block
// regenerates into the very words the plain generator hands out there.
TEST(GeneratorJump, LongJumpsCompose) {
  const std::uint64_t half = 624ull * 3441480;  // about 2^31 words
  const std::vector<std::uint32_t> x = PlainWords(1, 0);
  JumpWorkspace workspace;
  const SamplingKernel& kernel = SelectKernel(KernelKind::kAuto);
  std::uint32_t twice[kStateWords], once[kStateWords];
  std::copy(x.begin(), x.end(), twice);
  std::copy(x.begin(), x.end(), once);
  ApplyJump(JumpPolynomialFor(half), twice, workspace, kernel);
  ApplyJump(JumpPolynomialFor(half), twice, workspace, kernel);
  ApplyJump(JumpPolynomialFor(2 * half), once, workspace, kernel);
  RegenerateBlock(twice);
  RegenerateBlock(once);
  for (int k = 0; k < kStateWords; ++k) ASSERT_EQ(twice[k], once[k]) << "word " << k;

  // A block-sized jump then a regeneration gives the next block exactly, all 624 words.
  const std::vector<std::uint32_t> plain = PlainWords(1, 624 * 40);
  std::copy(x.begin(), x.end(), once);
  ApplyJump(JumpPolynomialFor(624 * 38), once, workspace, kernel);
  RegenerateBlock(once);
  for (int k = 0; k < kStateWords; ++k) ASSERT_EQ(once[k], plain[624 * 39 + k]) << "word " << k;
}

TEST(GeneratorJump, PolynomialOfASmallJumpIsAMonomial) {
  const JumpPolynomial p = JumpPolynomialFor(19936);
  for (int w = 0; w < kJumpPolyWords; ++w) {
    EXPECT_EQ(p[w], w == 19936 / 64 ? std::uint64_t{1} << (19936 % 64) : 0u) << "word " << w;
  }
  // t^D wraps onto the lower terms of the polynomial.
  const JumpPolynomial wrapped = JumpPolynomialFor(kCharPolyDegree);
  int terms = 0;
  for (auto word : wrapped) terms += __builtin_popcountll(word);
  EXPECT_EQ(terms, kCharPolyTerms - 1);
}

}  // namespace
}  // namespace estimation
