#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace platform {

// Runs the plotting program mcarea-plot, which lies beside this executable, with these
// arguments (no shell comes in between) and the given text on its standard input. Fails with the
// reason the plotter gave (its last line, without its name) or why it could not be run.
base::Status RunPlotter(const std::vector<std::string>& args, const std::string& input);

// Whether this build has the plotting program: it draws with a chart library only the Linux
// build has, so the Windows build has none and says so in its help.
bool HasPlotter();

}  // namespace platform
