#include <windows.h>

#include "platform/tick_count.h"

namespace platform {

// The system's own millisecond count since start; it wraps after about 49.7 days.
std::uint32_t TickCount() {
  return static_cast<std::uint32_t>(GetTickCount());
}

}  // namespace platform
