#pragma once

#include <string>

#include "base/result.h"

namespace plot {

// The whole text of a file, or of standard input for "-"; the system's reason when it cannot be
// read ("Is a directory", "No such file or directory").
[[nodiscard]] base::Result<std::string> ReadInput(const std::string& path);

}  // namespace plot
