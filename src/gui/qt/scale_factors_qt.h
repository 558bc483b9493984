#pragma once

#include <string>
#include <string_view>

namespace gui::ws {

// A scale factor setting with every factor rounded down to a whole number, at least 1: "1.5"
// gives "1", "2.5" gives "2", and a list of screens' factors ("1.25;2.5", "DP-1=1.5;HDMI-1=2")
// keeps its order and names. A part that is no positive number stays as it is, for the toolkit
// to refuse.
std::string WholeScaleFactors(std::string_view setting);

// Rounds down the factors of the toolkit's variables QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS
// and drops QT_SCALE_FACTOR_ROUNDING_POLICY, which would let the screen's own factor through
// unrounded. To be called before the toolkit starts.
void KeepScaleFactorsWhole();

}  // namespace gui::ws
