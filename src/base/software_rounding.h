#pragma once

#include <cstdint>

namespace base::software_rounding {

// Whether a 64-bit significand is rounded up, given the 64 bits that follow it (any lower bits
// already folded into the last of them): to nearest, a tie to the even significand.
inline bool RoundsUp(std::uint64_t significand, std::uint64_t rest) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  return rest > kHalf || (rest == kHalf && (significand & 1u) != 0);
}

}  // namespace base::software_rounding
