#include <emscripten.h>

#include "platform/tick_count.h"

namespace platform {
namespace {

// The page may fix the seed of every run (its address's seed, checked by the page); otherwise
// the clock's milliseconds, wrapped to 32 bits, stand for the tick count. The page is told each
// seed that is read, so that it can show how to repeat the run.
// clang-format off
EM_JS(unsigned, ReadPageTickCount, (), {
  var fixed = Module["mcareaSeed"];
  var seed = typeof fixed === "number" ? fixed >>> 0
                                       : Math.floor(performance.timeOrigin + performance.now()) >>> 0;
  if (typeof Module["onSeedRead"] === "function") Module["onSeedRead"](seed);
  return seed;
});
// clang-format on

}  // namespace

std::uint32_t TickCount() {
  return ReadPageTickCount();
}

}  // namespace platform
