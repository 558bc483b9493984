#pragma once

#include <cstdint>
#include <string>

#include "gui/component_stream.h"

namespace gui {

// The value of a stored property as the kind its property needs; EReadError naming the
// component and property otherwise.
std::int32_t StoredInteger(const StoredProperty& property, const std::string& component);
// The same, refused with EReadError outside low ... high.
std::int32_t StoredInteger(const StoredProperty& property, const std::string& component,
                           std::int32_t low, std::int32_t high);

// What a stored position or size may be: far beyond any screen, well inside what every widget
// set and the picture can hold.
inline constexpr std::int32_t kMinStoredPosition = -32768;
inline constexpr std::int32_t kMaxStoredPosition = 32767;
inline constexpr std::int32_t kMaxStoredSize = 32767;
const std::string& StoredText(const StoredProperty& property, const std::string& component);
const std::string& StoredIdentifier(const StoredProperty& property, const std::string& component);
bool StoredBoolean(const StoredProperty& property, const std::string& component);

}  // namespace gui
