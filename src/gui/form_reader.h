#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/controls.h"

namespace gui {

// The control classes a stored definition may name, created on the given window; null for a
// class this layer does not have.
std::unique_ptr<TControl> CreateControlByClassName(const std::string& class_name, TForm& owner);

}  // namespace gui
