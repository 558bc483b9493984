#include "platform/tick_count.h"

// From platform_web.js: the clock's milliseconds.
extern "C" std::uint32_t mcarea_page_tick_count();

namespace platform {

std::uint32_t TickCount() {
  return mcarea_page_tick_count();
}

}  // namespace platform
