// The 80-bit extended types side by side: the text of S over 10^6 values through the x87's own
// and through the software type. The run itself is timed as a whole process (mcarea-cli of a
// build with and without -DMCAREA_SOFT_EXTENDED=ON): its sampling is all integer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/hardware_extended.h"
#include "base/software_extended.h"
#include "texts/float_text.h"

namespace {

// 10^6 estimates as runs give them: N of every size, M near N/2.
std::vector<std::int64_t> Pairs() {
  std::vector<std::int64_t> pairs;
  std::mt19937_64 random(1);
  for (int i = 0; i < 1'000'000; ++i) {
    const std::int64_t n = 1 + static_cast<std::int64_t>(random() >> (33 + random() % 30));
    pairs.push_back(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(n + 1)));
    pairs.push_back(n);
  }
  return pairs;
}

template <class Real>
void BM_FloatToStr(benchmark::State& state) {
  const std::vector<std::int64_t> pairs = Pairs();
  std::size_t length = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
      const Real s = Real::FromInteger(2 * pairs[i]) / Real::FromInteger(pairs[i + 1]);
      length += texts::FloatText<Real>::Of(s, ".").size();
    }
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pairs.size() / 2));
}
BENCHMARK_TEMPLATE(BM_FloatToStr, base::HardwareExtended)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FloatToStr, base::SoftwareExtended)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
