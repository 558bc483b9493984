#pragma once

#include <string>
#include <vector>

namespace cli {

// Runs the plotting program mcarea-plot, which lies beside this executable, with these
// arguments (no shell comes in between) and the given text on its standard input. Returns an
// empty string when it made the plot, else what went wrong.
std::string RunPlotter(const std::vector<std::string>& args, const std::string& input);

}  // namespace cli
