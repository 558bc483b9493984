#include "platform/plotter.h"

namespace platform {

base::Status RunPlotter(const std::vector<std::string>&, const std::string&,
                        std::chrono::milliseconds) {
  return base::Error{"SystemError",
                     "this build has no plotting program: plotting is on Linux only"};
}

bool HasPlotter() {
  return false;
}

}  // namespace platform
