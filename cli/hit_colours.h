#pragma once

#include "picture/bitmap.h"

namespace cli {

inline constexpr std::uint32_t kHitDotColour = 0x0072B2;   // blue (0, 114, 178)
inline constexpr std::uint32_t kMissDotColour = 0xE69F00;  // orange (230, 159, 0)

// A run's picture with its dots told apart: each dot in a cell the counting test counts blue,
// each other dot orange. The outline stays black and everything else white.
picture::TBitmap ColourHits(const picture::TBitmap& plain);

}  // namespace cli
