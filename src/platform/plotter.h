#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/result.h"

namespace platform {

// How long the batch front end waits for the plotter unless told otherwise.
inline constexpr std::chrono::seconds kPlotterLimit{60};

// Runs the plotting program mcarea-plot, which lies beside this executable, with these
// arguments (no shell comes in between) and the given text on its standard input. Fails with the
// reason the plotter gave (its last line, without its name) or why it could not be run. A
// plotter that has not finished within the limit is ended (SIGTERM, then SIGKILL a few seconds
// later) and the failure says so; a plotter never outlives this process (it receives SIGTERM
// when this process ends).
base::Status RunPlotter(const std::vector<std::string>& args, const std::string& input,
                        std::chrono::milliseconds limit = kPlotterLimit);

// Whether this build has the plotting program: it draws with a chart library only the Linux
// build has, so the Windows build has none and says so in its help.
bool HasPlotter();

// Succeeds where this build has the plotting program; elsewhere fails with the reason RunPlotter
// would fail for, so that a plot can be refused before the run it would draw.
[[nodiscard]] base::Status CheckPlotter();

}  // namespace platform
