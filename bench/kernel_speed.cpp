// Nanoseconds per point of each sampling kernel on one thread, for a whole fresh run of N points
// (seeding, sampling, marking, counting, as a run does it), the median of several runs. Built for
// every platform, so that the Windows build's kernels can be timed under Wine against the Linux
// build's with the same program.
//   usage: kernel_speed [N [REPETITIONS]]   (default 2^28 points, 5 repetitions)
// Prints one line per kernel: "<name> <ns per point> <M>", or "<name> unsupported".
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"

namespace {

using namespace estimation;

std::int32_t OneRun(std::int32_t n, const EngineOptions& options) {
  std::int32_t N = n, M = 0, I = 0;
  double X = 0, Y = 0;
  RunVariables v{N, M, I, X, Y};
  DotField dots;
  ResetRandomSource();
  RandSeed = 1;
  SamplePoints(v, dots, options);
  return M;
}

}  // namespace

int main(int argc, char** argv) {
  const long long n = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 1ll << 28;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  if (n < 1 || n > 2147483647 || repetitions < 1) {
    std::fprintf(stderr, "usage: kernel_speed [N [REPETITIONS]]\n");
    return 2;
  }
  for (KernelKind kind : {KernelKind::kPortable, KernelKind::kAvx2, KernelKind::kAvx512,
                          KernelKind::kWasmSimd, KernelKind::kNeon}) {
    if (!KernelSupported(kind)) {
      std::printf("%s unsupported\n", KernelName(kind));
      continue;
    }
    EngineOptions options;
    options.threads = 1;
    options.kernel = kind;
    std::vector<double> seconds;
    std::int32_t m = 0;
    for (int r = 0; r < repetitions; ++r) {
      const auto start = std::chrono::steady_clock::now();
      m = OneRun(static_cast<std::int32_t>(n), options);
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%s %.3f %ld\n", KernelName(kind), seconds[seconds.size() / 2] / n * 1e9,
                static_cast<long>(m));
    std::fflush(stdout);
  }
  return 0;
}
