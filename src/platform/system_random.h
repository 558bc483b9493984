#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// 32 bits from the system's random source (getrandom on Linux, rand_s on Windows), so that
// processes started in the same millisecond still differ; empty only when the system has none.
std::optional<std::uint32_t> SystemRandomWord();

}  // namespace platform
