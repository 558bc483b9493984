#pragma once

#include <string>

namespace cli {

// The extension of a file name in small letters ("png" for "Sample.PNG"): what follows its last
// dot, or an empty string when there is no dot or a folder separator comes after it.
std::string LowerExtension(const std::string& path);

}  // namespace cli
