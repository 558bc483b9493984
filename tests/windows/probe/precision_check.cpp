// Runs beside the Windows tests under Wine: the text of S for every M <= N <= 160, computed on
// threads that start, as a new thread on Windows does, with the x87 at 53-bit precision (Wine
// and mingw's start-up give 64). Prints the texts as the main thread and four other threads
// compute them there ("M N text", from the main thread), then one line per thread:
//   thread <k> differs <count>    texts that differ from the main thread's (must be 0)
//   unguarded differs <count>     texts that differ when the steps are left at 53 bits (must
//                                 not be 0: the starting precision would show)
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/extended.h"
#include "estimation/sampling.h"
#include "texts/float_text.h"
#include "texts/number_texts.h"

namespace {

constexpr int kLargestN = 160;

// What a new thread has on Windows: precision 53 bits, rounding to nearest, all masked.
void StartAsWindowsDoes() {
  const std::uint16_t control = 0x027F;
  __asm__ volatile("fldcw %0" : : "m"(control) : "memory");
}

std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (int n = 1; n <= kLargestN; ++n) {
    for (int m = 0; m <= n; ++m)
      texts.push_back(texts::FloatToStr(estimation::Estimate(m, n), "."));
  }
  return texts;
}

// The extended type with nothing setting the precision: the steps round as the thread's control
// word says.
struct Unguarded : base::HardwareExtended {
  struct PrecisionScope {};
  Unguarded() = default;
  Unguarded(base::HardwareExtended x) : base::HardwareExtended(x) {}  // NOLINT: a view of it
};

std::vector<std::string> UnguardedTexts() {
  std::vector<std::string> texts;
  for (int n = 1; n <= kLargestN; ++n) {
    for (int m = 0; m <= n; ++m) {
      const Unguarded s = Unguarded(Unguarded::FromInteger(2 * m)) / Unguarded::FromInteger(n);
      texts.push_back(texts::FloatText<Unguarded>::Of(s, "."));
    }
  }
  return texts;
}

int Differing(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
  return count;
}

}  // namespace

int main() {
  StartAsWindowsDoes();
  const std::vector<std::string> main_texts = Texts();
  std::vector<std::vector<std::string>> thread_texts(4);
  std::vector<std::thread> threads;
  for (auto& texts : thread_texts) {
    threads.emplace_back([&texts] {
      StartAsWindowsDoes();
      texts = Texts();
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::string> unguarded;
  std::thread([&unguarded] {
    StartAsWindowsDoes();
    unguarded = UnguardedTexts();
  }).join();

  std::size_t i = 0;
  for (int n = 1; n <= kLargestN; ++n) {
    for (int m = 0; m <= n; ++m) std::printf("%d %d %s\n", m, n, main_texts[i++].c_str());
  }
  for (std::size_t k = 0; k < thread_texts.size(); ++k) {
    std::printf("thread %zu differs %d\n", k + 1, Differing(main_texts, thread_texts[k]));
  }
  std::printf("unguarded differs %d\n", Differing(main_texts, unguarded));
  return 0;
}
