/*
 * Stands in for plotting in this build: the check returns a fixed SystemError, and a run returns
 * that same error, ignoring its arguments.
 */
#include "platform/plotter.h"

namespace platform {

base::Status RunPlotter(const std::vector<std::string>&, const std::string&,
                        std::chrono::milliseconds) {
  return CheckPlotter();
}

bool HasPlotter() {
  return false;
}

base::Status CheckPlotter() {
  return base::Error{"SystemError",
                     "this build has no plotting program: plotting is on Linux only"};
}

}  // namespace platform
