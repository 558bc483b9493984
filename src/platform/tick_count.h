#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the system started, counting suspended time, wrapped to 32 bits
// (it rolls over after about 49.7 days, as the seed source always has).
std::uint32_t TickCount();

}  // namespace platform
