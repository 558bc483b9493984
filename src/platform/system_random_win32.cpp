#define _CRT_RAND_S  // declares rand_s, the system's own random generator (RtlGenRandom)
#include <stdlib.h>

#include "platform/system_random.h"

namespace platform {

std::optional<std::uint32_t> SystemRandomWord() {
  unsigned int word = 0;
  if (rand_s(&word) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(word);
}

}  // namespace platform
