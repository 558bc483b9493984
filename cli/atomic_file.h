#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cli {

// Writes a whole file so that readers see either the old file or the complete new one: the data
// goes to a temporary file in the target's folder, which is then renamed into place. On failure
// the old file is untouched and the temporary removed. Returns an empty string on success, else
// the reason. On Windows the path (UTF-8) is opened as a wide path.
std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data);

}  // namespace cli
