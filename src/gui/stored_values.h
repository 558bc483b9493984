#pragma once

#include <cstdint>
#include <string>

#include "gui/component_stream.h"

namespace gui {

// The value of a stored property as the kind its property needs; EReadError naming the
// component and property otherwise.
std::int32_t StoredInteger(const StoredProperty& property, const std::string& component);
const std::string& StoredText(const StoredProperty& property, const std::string& component);
const std::string& StoredIdentifier(const StoredProperty& property, const std::string& component);
bool StoredBoolean(const StoredProperty& property, const std::string& component);

}  // namespace gui
