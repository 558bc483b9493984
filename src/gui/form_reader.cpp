// What a window reads from its stored definition: the properties of a record, and the controls
// a record's class name stands for.
#include "gui/form_reader.h"

#include <memory>
#include <string>

#include "gui/controls.h"
#include "gui/forms.h"
#include "gui/gui_errors.h"

namespace gui {

void ApplyStoredProperties(TControl& control, const ComponentRecord& record, TForm& owner) {
  for (const StoredProperty& property : record.properties) {
    if (!control.SetStoredProperty(property, owner)) {
      throw EReadError("Stored definition sets the unknown property " + record.name + "." +
                       property.name + " of class " + control.ClassName());
    }
  }
}

std::unique_ptr<TControl> CreateControlByClassName(const std::string& class_name, TForm& owner) {
  if (class_name == "TButton") return std::make_unique<TButton>(owner);
  if (class_name == "TEdit") return std::make_unique<TEdit>(owner);
  if (class_name == "TLabel") return std::make_unique<TLabel>(owner);
  if (class_name == "TImage") return std::make_unique<TImage>(owner);
  return nullptr;
}

}  // namespace gui
