#pragma once

#include <cstdint>
#include <vector>

#include "picture/bitmap.h"
#include "run/run.h"

namespace study {

inline constexpr std::uint32_t kHitDotColour = 0x0072B2;   // blue (0, 114, 178)
inline constexpr std::uint32_t kMissDotColour = 0xE69F00;  // orange (230, 159, 0)

// The run's picture with its own dots told apart, as the run classified them: each dot in a
// cell that counts as a hit blue, each other dot orange. The outline stays black (a dot on it
// too) and everything else white.
picture::TBitmap ColourHits(const picture::TBitmap& plain, const std::vector<run::Dot>& dots);

}  // namespace study
