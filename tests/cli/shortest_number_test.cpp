#include "cli/shortest_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace {

// The page's build finds the digits by searching; they must be those std::to_chars gives here,
// or the page's downloads would differ from mcarea-cli's files.
// And --stats' six digits there come from printf (C's locale in the page), here std::to_chars.
void ExpectSameDigits(double value) {
  ASSERT_EQ(cli::ShortestScientificBySearch(value), cli::ShortestScientific(value))
      << std::hexfloat << value;
  char printed[64];
  std::snprintf(printed, sizeof printed, "%.6g", value);
  ASSERT_EQ(cli::GeneralNumber(value, 6), printed) << std::hexfloat << value;
}

TEST(NumberDigits, ThePagesWaysGiveTheDigitsOfToChars) {
  std::vector<double> values = {0.9999,
                                -0.000342,
                                1.0,
                                2.0,
                                0.5,
                                1e21,
                                1e-7,
                                5e-324,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                2.0 / 3.0,
                                1.038};
  // The figures a run reports: 2M/n, its standard error and interval ends, for small n.
  for (std::int64_t n = 1; n <= 200; ++n) {
    for (std::int64_t m = 0; m <= n; ++m) {
      const double p = static_cast<double>(m) / static_cast<double>(n);
      values.push_back(2.0 * p);
      values.push_back(2.0 * std::sqrt(p * (1 - p) / static_cast<double>(n)));
      values.push_back(2.0 * p - 0.9999);
    }
  }
  // Every power of two, where the gaps below and above a double differ, and its neighbours.
  for (int e = -1074; e <= 1023; ++e) {
    const double power = std::ldexp(1.0, e);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e308)});
  }
  std::mt19937_64 bits(20261221);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same values each run
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(bits());
    if (std::isfinite(value)) values.push_back(value);
  }
  for (const double value : values) {
    ExpectSameDigits(value);
    ExpectSameDigits(-value);
  }
}

}  // namespace
