#pragma once

#include <cstdint>

namespace base::software_rounding {

// A planted fault for the comparison tests: ties rounded half up instead of to the even
// significand. The comparison against the x87 must catch it.
inline bool RoundsUp(std::uint64_t /*significand*/, std::uint64_t rest) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  return rest >= kHalf;
}

}  // namespace base::software_rounding
