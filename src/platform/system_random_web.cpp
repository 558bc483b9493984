#include <unistd.h>

#include "platform/system_random.h"

namespace platform {

// The browser's cryptographic source, through the C library.
std::optional<std::uint32_t> SystemRandomWord() {
  std::uint32_t word = 0;
  if (getentropy(&word, sizeof word) != 0) return std::nullopt;
  return word;
}

}  // namespace platform
