// Runs beside the Windows tests under Wine: every sampling kernel of this build against the plain
// loop, for the generator states a run can meet, on one and on several threads, and once more
// entered from every stack alignment a 32-bit Windows caller may give. Prints one line per kernel:
//   <name> ok <cases>     the kernel ran and every effect of every run equalled the plain loop's
//   <name> unsupported    this build or this processor cannot run it
//   <name> FAILED <what>  the first difference
// then "auto <name>", the kernel a run chooses here. Exit status 1 if any kernel failed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"

namespace {

using namespace estimation;

struct Outcome {
  std::int32_t M = 0, I = 0;
  double X = 0, Y = 0;
  DotField dots;
  std::uint32_t seed = 0, old_seed = 0;
  std::vector<std::uint32_t> words;
  std::int32_t index = 0;
  bool operator==(const Outcome&) const = default;
};

enum class Start { kNeverSeeded, kNewSeed, kContinuing, kOddIndex, kBlockUsedUp };

void Prepare(Start start, std::uint32_t seed) {
  ResetRandomSource();
  if (start == Start::kNeverSeeded) return;
  RandSeed = seed;
  if (start == Start::kNewSeed) return;
  const int draws = start == Start::kContinuing ? 1000 : start == Start::kOddIndex ? 333 : 1248;
  for (int i = 0; i < draws; ++i) genrand_MT19937();
}

// One run from a prepared state; M starts at a value of its own, so that the run must add to it.
struct Job {
  std::int32_t n;
  bool fast;
  EngineOptions options;
  Outcome outcome;

  void Run() {
    std::int32_t N = n, M = 17, I = -5;
    double X = 3.5, Y = -2;
    RunVariables v{N, M, I, X, Y};
    DotField dots;
    dots.Mark(5, 150);
    if (fast) {
      SamplePoints(v, dots, options);
    } else {
      SampleReference(v, dots);
    }
    outcome = {M, I, X, Y, dots, RandSeed, OldRandSeed, {mt, mt + kStateWords}, mti};
  }
};

void RunJob(void* job) {
  static_cast<Job*>(job)->Run();
}

// The 32-bit Windows calling convention promises a stack aligned to 4 bytes only, and the wide
// kernels need 32 or 64: fn(arg) is entered with the stack pointer `offset` bytes below a 64-byte
// edge, so that every entry alignment a caller can give is met.
void CallWithStackOffset(void (*fn)(void*), void* arg, unsigned offset) {
#if defined(__i386__)
  asm volatile(
      "movl %%esp, %%ebx\n\t"
      "andl $-64, %%esp\n\t"
      "subl %2, %%esp\n\t"
      "pushl %1\n\t"
      "call *%0\n\t"
      "movl %%ebx, %%esp\n\t"
      : "+a"(fn), "+c"(arg), "+d"(offset)  // the callee may change all three registers
      :
      : "ebx", "memory", "cc");
#else
  (void)offset;
  fn(arg);
#endif
}

std::string Describe(Start start, std::uint32_t seed, std::int32_t n, int threads,
                     unsigned offset) {
  static const char* const kStarts[] = {"never seeded", "new seed", "continuing", "odd index",
                                        "block used up"};
  return std::string(kStarts[static_cast<int>(start)]) + ", seed " + std::to_string(seed) + ", N " +
         std::to_string(n) + ", " + std::to_string(threads) + " threads, stack offset " +
         std::to_string(offset);
}

struct Case {
  Start start;
  std::uint32_t seed;
  std::int32_t n;
  std::int64_t min_slice_points;  // small, so that short runs are split into many slices too
};

// Returns the number of runs compared, or -1 after printing the first difference.
int Check(KernelKind kind) {
  std::vector<Case> cases;
  for (Start start : {Start::kNeverSeeded, Start::kNewSeed, Start::kContinuing, Start::kOddIndex,
                      Start::kBlockUsedUp}) {
    for (std::int32_t n : {1, 2, 9, 17, 156, 311, 312, 313, 623, 624, 625, 937, 4999, 20001}) {
      cases.push_back({start, 1, n, 3});
    }
  }
  for (std::uint32_t seed : {0u, 5489u, 0x80000000u, 0xFFFFFFFFu}) {
    cases.push_back({Start::kNewSeed, seed, 100003, 1000});
    cases.push_back({Start::kOddIndex, seed, 3119, 100});
  }
  cases.push_back({Start::kNewSeed, 4242, 3000001, 100000});
  cases.push_back({Start::kNewSeed, 12345, 1000000, 1 << 22});  // one slice, dots filled

  int compared = 0;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const Case& k = cases[c];
    Prepare(k.start, k.seed);
    Job want{k.n, false, {}, {}};
    want.Run();
    for (int threads : {1, 3}) {
      // Every run on its own stack alignment, cycling through all sixteen.
      const unsigned offset = static_cast<unsigned>(4 * ((c * 2 + threads) % 16));
      Prepare(k.start, k.seed);
      EngineOptions options;
      options.kernel = kind;
      options.threads = threads;
      options.min_slice_points = k.min_slice_points;
      Job got{k.n, true, options, {}};
      CallWithStackOffset(RunJob, &got, offset);
      if (!(got.outcome == want.outcome)) {
        std::printf("%s FAILED %s\n", KernelName(kind),
                    Describe(k.start, k.seed, k.n, threads, offset).c_str());
        return -1;
      }
      ++compared;
    }
  }
  return compared;
}

}  // namespace

int main() {
  bool failed = false;
  for (KernelKind kind : {KernelKind::kPortable, KernelKind::kAvx2, KernelKind::kAvx512}) {
    if (!KernelSupported(kind)) {
      std::printf("%s unsupported\n", KernelName(kind));
      continue;
    }
    const int compared = Check(kind);
    if (compared < 0) {
      failed = true;
    } else {
      std::printf("%s ok %d\n", KernelName(kind), compared);
    }
    std::fflush(stdout);
  }
  std::printf("auto %s\n", SelectKernel(KernelKind::kAuto).name);
  return failed ? 1 : 0;
}
