// The text of S through the software extended type against the text through the x87's own: on
// the worked values, on every S = 2M/N with M <= N <= 4096, on random large N, and on values a
// few units of the last place from a rounding boundary of the digits. Built where the x87 is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "base/hardware_extended.h"
#include "base/software_extended.h"
#include "texts/float_text.h"

namespace base {
namespace {

using Hard = HardwareExtended;
using Soft = SoftwareExtended;

// Compares S = 2M/N and its text in both types; reports the first few differences.
class TextComparison {
 public:
  ~TextComparison() { EXPECT_EQ(count_, 0) << "texts of S differ between software and x87"; }

  void Estimate(std::int64_t m, std::int64_t n) {
    const Soft soft = Soft::FromInteger(2 * m) / Soft::FromInteger(n);
    const Hard hard = Hard::FromInteger(2 * m) / Hard::FromInteger(n);
    Value(soft, hard, std::to_string(m) + "/" + std::to_string(n));
  }

  // A value given by its bits, the same in both types.
  void Bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    Value(Soft::FromBits(sign_exponent, significand), Hard::FromBits(sign_exponent, significand),
          "bits " + std::to_string(sign_exponent) + ":" + std::to_string(significand));
  }

 private:
  void Value(Soft soft, Hard hard, const std::string& what) {
    const std::string soft_text = texts::FloatText<Soft>::Of(soft, ".");
    const std::string hard_text = texts::FloatText<Hard>::Of(hard, ".");
    const bool same_bits =
        soft.SignExponent() == hard.SignExponent() && soft.Significand() == hard.Significand();
    if ((soft_text != hard_text || !same_bits) && ++count_ <= 5) {
      ADD_FAILURE() << what << ": software " << soft_text << ", x87 " << hard_text
                    << (same_bits ? "" : " (S itself differs)");
    }
  }
  int count_ = 0;
};

TEST(TextsAgainstX87, WorkedValuesAndSigns) {
  TextComparison compare;
  const std::int64_t pairs[][2] = {
      {0, 5},
      {0, -7},
      {1, 2},
      {1, 1},
      {4992, 10000},
      {1, 3},
      {2, 3},
      {7, 9},
      {3, 7},
      {9999, 20000},
      {25006, 50000},
      {1, 150000},
      {1, 200000},
      {1, 200001},
      {1, 3000000},
      {1, 1048576},
      {1, 1000000000},
      {3, -4},
      {1, -2147483648},
      {1073741824, 2147483647},
      {1073741823, 2147483647},
  };
  for (const auto& p : pairs) compare.Estimate(p[0], p[1]);
}

// Every M <= N for N in [first, last], in shards the test runner can spread over its cores.
class EveryEstimate : public testing::TestWithParam<std::int64_t> {};

TEST_P(EveryEstimate, UpToN4096) {
  constexpr std::int64_t kShard = 512;
  TextComparison compare;
  for (std::int64_t n = GetParam(); n < GetParam() + kShard; ++n) {
    for (std::int64_t m = 0; m <= n; ++m) compare.Estimate(m, n);
  }
}
INSTANTIATE_TEST_SUITE_P(Shards, EveryEstimate,
                         testing::Values(1, 513, 1025, 1537, 2049, 2561, 3073, 3585));

TEST(TextsAgainstX87, RandomLargeN) {
  TextComparison compare;
  std::mt19937_64 random(7);
  for (int i = 0; i < 1'000'000; ++i) {
    const std::int64_t n = 4097 + static_cast<std::int64_t>(random() % (2147483647 - 4096));
    // Near N/2, where a run's M lies, or anywhere in 0..N.
    const std::int64_t spread = i % 2 ? n + 1 : 1 + 4 * static_cast<std::int64_t>(std::sqrt(n));
    std::int64_t m = i % 2 ? 0 : n / 2 - spread / 2;
    m += static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(spread));
    compare.Estimate(m < 0 ? 0 : m > n ? n : m, i % 17 == 0 ? -n : n);
  }
  compare.Estimate(1073741824, 2147483647);
  compare.Estimate(2147483647, 2147483647);
}

// Values within a few units of the last place of a half-way point between two texts, in the
// fixed form and in the exponent form: there the 80-bit steps decide the last digit.
TEST(TextsAgainstX87, NextToRoundingBoundaries) {
  TextComparison compare;
  std::mt19937_64 random(8);
  for (int i = 0; i < 500'000; ++i) {
    // (2d + 1) / (2 * 10^k): half-way between d and d + 1 in the k-th decimal.
    const int k = 15 + static_cast<int>(random() % 6);  // down to the exponent form's digits
    Hard scale = Hard::FromInteger(2);
    for (int j = 0; j < k; ++j) scale = scale * Hard::FromInteger(10);
    const auto d = static_cast<std::int64_t>(random() % 2'000'000'000'000'000u);
    const Hard boundary = Hard::FromInteger(2 * d + 1) / scale;
    if (!(boundary <= Hard::FromInteger(2))) continue;
    const std::int64_t step = static_cast<std::int64_t>(random() % 9) - 4;
    const std::uint64_t significand = boundary.Significand() + static_cast<std::uint64_t>(step);
    if ((significand >> 63) == 0) continue;
    compare.Bits(boundary.SignExponent(), significand);
  }
}

}  // namespace
}  // namespace base
