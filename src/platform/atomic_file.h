#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace platform {

// Writes a whole file so that readers see either the old file or the complete new one: the data
// goes to a temporary file in the target's folder, which is synced and then renamed into place.
// On failure the old file is untouched, the temporary removed, and the error's message is the
// system's reason ("No space left on device"). On Windows the path (UTF-8) is opened as a wide
// path.
base::Status WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data);
base::Status WriteFileAtomically(const std::string& path, std::string_view text);

// The class of the errors above.
inline constexpr const char* kSystemError = "SystemError";

}  // namespace platform
