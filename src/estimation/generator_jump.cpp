#include "estimation/generator_jump.h"

#include <algorithm>
#include <cstring>

namespace estimation {

namespace {

constexpr int kD = kCharPolyDegree;
// A square has degree below 2D - 1; one spare word lets a 64-bit chunk be read or written at
// any bit position.
constexpr int kProductWords = (2 * kD + 63) / 64 + 1;
using Product = std::array<std::uint64_t, kProductWords>;

std::uint64_t BitsAt(const std::uint64_t* a, int position) {
  const int word = position >> 6, shift = position & 63;
  std::uint64_t value = a[word] >> shift;
  if (shift != 0) value |= a[word + 1] << (64 - shift);
  return value;
}

// Reduces a polynomial of degree below `top` modulo p, from the top in bands of 623 coefficients:
// t^D = the lower terms of p, whose highest exponent lies 623 below D, so a folded band lands
// wholly below itself. Each band is added, shifted, once per lower term.
constexpr int kBand = kD - kCharPolyExponents[kCharPolyTerms - 2];
constexpr int kBandWords = (kBand + 63) / 64;

void Reduce(std::uint64_t* a, int top) {
  for (int high = top; high > kD;) {
    const int low = std::max(kD, high - kBand);
    const int width = high - low;
    const int words = (width + 63) / 64;
    std::uint64_t band[kBandWords + 1];
    for (int i = 0; i < words; ++i) band[i] = BitsAt(a, low + 64 * i);
    if (width % 64 != 0) band[words - 1] &= (std::uint64_t{1} << (width % 64)) - 1;
    band[words] = 0;
    // Everything at and above `low` is now in the band.
    const int first = low >> 6;
    a[first] &= (low & 63) != 0 ? (std::uint64_t{1} << (low & 63)) - 1 : 0;
    for (int w = first + 1; w <= (high >> 6); ++w) a[w] = 0;
    // The band at each of the 64 bit offsets once, so that each term is a plain XOR of words.
    std::uint64_t shifted[64][kBandWords + 1];
    for (int shift = 0; shift < 64; ++shift) {
      std::uint64_t carry = 0;
      for (int i = 0; i <= words; ++i) {
        shifted[shift][i] = (band[i] << shift) | carry;
        carry = shift != 0 ? band[i] >> (64 - shift) : 0;
      }
    }
    // The terms in a scattered order: neighbouring exponents update the same words, and taking
    // them one after the other would chain every update on the one before.
    for (int step = 0; step < kCharPolyTerms - 1; ++step) {
      const int term = step * 45 % (kCharPolyTerms - 1);
      const int to = low - kD + kCharPolyExponents[term];
      std::uint64_t* out = a + (to >> 6);
      const std::uint64_t* in = shifted[to & 63];
      for (int i = 0; i <= words; ++i) out[i] ^= in[i];
    }
    high = low;
  }
}

std::uint64_t Spread(std::uint32_t half) {
  std::uint64_t x = half;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
  x = (x | (x << 2)) & 0x3333333333333333ull;
  x = (x | (x << 1)) & 0x5555555555555555ull;
  return x;
}

// Over GF(2) a square has no cross terms: each coefficient moves to twice its exponent.
void SquareMod(JumpPolynomial& r, Product& scratch) {
  scratch.fill(0);
  for (int i = 0; i < kJumpPolyWords; ++i) {
    scratch[2 * i] = Spread(static_cast<std::uint32_t>(r[i]));
    scratch[2 * i + 1] = Spread(static_cast<std::uint32_t>(r[i] >> 32));
  }
  Reduce(scratch.data(), 2 * kD - 1);
  std::copy_n(scratch.begin(), kJumpPolyWords, r.begin());
}

void TimesTMod(JumpPolynomial& r) {
  std::uint64_t carry = 0;
  for (auto& word : r) {
    const std::uint64_t next = word >> 63;
    word = (word << 1) | carry;
    carry = next;
  }
  const int top_word = kD / 64, top_bit = kD % 64;
  if ((r[top_word] >> top_bit) & 1u) {
    r[top_word] ^= std::uint64_t{1} << top_bit;
    for (int term = 0; term < kCharPolyTerms - 1; ++term) {
      const int e = kCharPolyExponents[term];
      r[e / 64] ^= std::uint64_t{1} << (e % 64);
    }
  }
}

}  // namespace

JumpPolynomial JumpPolynomialFor(std::uint64_t words) {
  JumpPolynomial r{};
  // The leading bits of the exponent give a power below the degree directly.
  int rest = 64 - __builtin_clzll(words | 1);
  std::uint64_t lead = words;
  rest = std::max(0, rest - 14);
  lead >>= rest;
  r[lead / 64] = std::uint64_t{1} << (lead % 64);
  Product scratch;
  for (int bit = rest - 1; bit >= 0; --bit) {
    SquareMod(r, scratch);
    if ((words >> bit) & 1u) TimesTMod(r);
  }
  return r;
}

void ApplyJump(const JumpPolynomial& jump, std::span<std::uint32_t, kStateWords> block,
               JumpWorkspace& workspace, const SamplingKernel& kernel) {
  // The words from the block on, as one flat recurrence: x[n] = x[n-227] ^ twist(x[n-624],
  // x[n-623]). The block i words later is x[i .. i+623], and the jumped block is the sum of
  // those windows over the set coefficients i of the jump polynomial.
  std::uint32_t* x = workspace.sequence;
  std::memcpy(x, block.data(), sizeof(std::uint32_t) * kStateWords);
  for (int n = kStateWords; n < kJumpSequenceWords; ++n) {
    const std::uint32_t y = (x[n - 624] & 0x80000000u) | (x[n - 623] & 0x7FFFFFFFu);
    x[n] = x[n - 227] ^ (y >> 1) ^ mag01[y & 1u];
  }
  std::fill(block.begin(), block.end(), 0u);
  kernel.accumulate_windows(jump.data(), kCharPolyDegree, x, block.data());
}

}  // namespace estimation
