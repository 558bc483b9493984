#pragma once

#include <memory>
#include <string>

#include "gui/component_stream.h"

namespace gui {

class TControl;
class TForm;

// Sets each stored property of the record on the control (the window itself or one of its
// controls); an unknown property is an EReadError.
void ApplyStoredProperties(TControl& control, const ComponentRecord& record, TForm& owner);

// The control classes a stored definition may name, created on the given window; null for a
// class this layer does not have.
std::unique_ptr<TControl> CreateControlByClassName(const std::string& class_name, TForm& owner);

}  // namespace gui
