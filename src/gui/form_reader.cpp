// Fills a window from its stored definition: the window's own properties, then each control
// record in stored order, created by class name and bound to the window's published names.
#include <memory>
#include <set>
#include <string>

#include "gui/controls.h"
#include "gui/forms.h"
#include "gui/gui_errors.h"

namespace gui {
namespace {

void ApplyProperties(TControl& control, const ComponentRecord& record, TForm& owner) {
  for (const StoredProperty& property : record.properties) {
    if (!control.SetStoredProperty(property, owner)) {
      throw EReadError("Stored definition sets the unknown property " + record.name + "." +
                       property.name + " of class " + control.ClassName());
    }
  }
}

// The control classes a stored definition may name, created on the given window; null for a
// class this layer does not have.
std::unique_ptr<TControl> CreateControlByClassName(const std::string& class_name, TForm& owner) {
  if (class_name == "TButton") return std::make_unique<TButton>(owner);
  if (class_name == "TEdit") return std::make_unique<TEdit>(owner);
  if (class_name == "TLabel") return std::make_unique<TLabel>(owner);
  if (class_name == "TImage") return std::make_unique<TImage>(owner);
  return nullptr;
}

}  // namespace

void TForm::ConstructFrom(std::span<const std::uint8_t> definition) {
  const ComponentRecord root = ReadComponentStream(definition);
  if (root.class_name != ClassName()) {
    throw EReadError("Stored window definition is for class " + root.class_name + ", not " +
                     ClassName());
  }
  Publish(published_);
  SetName(root.name);
  ApplyProperties(*this, root, *this);

  std::set<std::string> names{root.name};
  for (const ComponentRecord& record : root.children) {
    std::unique_ptr<TControl> control = CreateControlByClassName(record.class_name, *this);
    if (!control) throw EClassNotFound("Class \"" + record.class_name + "\" not found");
    if (record.name.empty() || !names.insert(record.name).second) {
      throw EReadError("Stored definition holds a second component named \"" + record.name + "\"");
    }
    if (!record.children.empty()) {
      throw EReadError("Stored control " + record.name + " (" + record.class_name +
                       ") cannot hold other controls");
    }
    control->SetName(record.name);
    ApplyProperties(*control, record, *this);
    if (!published_.BindField(record.name, control.get())) {
      throw EReadError("Stored control " + record.name + " is a " + record.class_name +
                       ", but the field " + ClassName() + "." + record.name + " is not");
    }
    AddControl(std::move(control));
  }
  // A field left unbound would be a null control the first time a handler touches it.
  for (const std::string& field : published_.FieldOrder()) {
    if (!FindControl(field)) {
      throw EReadError("Stored window definition has no control for the field " +
                       std::string(ClassName()) + "." + field);
    }
  }
  for (const auto& control : Controls()) control->Loaded();
  ApplyTabOrder();
}

}  // namespace gui
