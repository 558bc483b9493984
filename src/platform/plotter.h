#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace platform {

// Runs the plotting program mcarea-plot, which lies beside this executable, with these
// arguments (no shell comes in between) and the given text on its standard input. Fails with the
// reason the plotter gave (its last line, without its name) or why it could not be run.
base::Status RunPlotter(const std::vector<std::string>& args, const std::string& input);

}  // namespace platform
