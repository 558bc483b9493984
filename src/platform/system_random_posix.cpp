/*
 * Draws one 32-bit word from getrandom, asking again until a single call fills it whole.
 */
#include <sys/random.h>

#include <cerrno>

#include "platform/system_random.h"

namespace platform {

std::optional<std::uint32_t> SystemRandomWord() {
  std::uint32_t word = 0;
  for (;;) {
    const ssize_t got = getrandom(&word, sizeof word, 0);
    if (got == static_cast<ssize_t>(sizeof word)) return word;
    // An interrupted call (EINTR) is repeated, and so is a short one, which starts the word over.
    if (got < 0 && errno != EINTR) return std::nullopt;
  }
}

}  // namespace platform
