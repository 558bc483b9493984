/*
 * Builds a window from its embedded definition and keeps its controls. Construct finds the data;
 * ConstructFrom decodes it, lets the class publish its fields and handlers, applies the window's
 * own properties, then creates, fills, binds and stores each control. Publishing has to come
 * before the controls, whose events and fields are looked up in published_. A mismatch between
 * definition and class throws. Loaded and the tab order wait until all controls are in place.
 */
#include "gui/forms.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "gui/controls.h"
#include "gui/embedded_resources.h"
#include "gui/form_reader.h"
#include "gui/gui_errors.h"
#include "gui/stored_values.h"

namespace gui {
namespace {

// Converts ASCII letters only, whatever the locale: "TForm1" becomes "TFORM1".
std::string InCapitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

bool Published::BindField(const std::string& name, TControl* control) const {
  const auto field = fields_.find(name);
  // A name without a field counts as success, since a control need not have one. False comes only
  // from a field whose type does not fit, such as a TEdit field given a TLabel.
  return field == fields_.end() || field->second(control);
}

// The result points into methods_, so a caller that keeps the handler copies it.
const TNotifyEvent* Published::FindMethod(const std::string& name) const {
  const auto method = methods_.find(name);
  return method == methods_.end() ? nullptr : &method->second;
}

TForm::TForm() {
  // OnClosed is looked up when the window closes, not now, so it can still be set after
  // construction, as AddForm does.
  auto window = ws::CreateFormWindow([this] {
    if (OnClosed) OnClosed();
  });
  // Taken before the move empties `window`. The base class then owns the object, and window_ keeps
  // access to the calls that only a window has.
  window_ = window.get();
  Attach(std::move(window));
}

// The stored definition is the resource named after the window class, in capitals.
void TForm::Construct() {
  const std::string resource = InCapitals(ClassName());
  const EmbeddedResource* definition = FindEmbeddedResource(resource);
  if (!definition) throw EReadError("Stored window definition " + resource + " not found");
  ConstructFrom({definition->data, definition->size});
}

// Fills the window from its stored definition: the window's own properties, then each control
// record in stored order, created by class name and bound to the window's published names.
void TForm::ConstructFrom(std::span<const std::uint8_t> definition) {
  const ComponentRecord root = ReadComponentStream(definition);
  if (root.class_name != ClassName()) {
    throw EReadError("Stored window definition is for class " + root.class_name + ", not " +
                     ClassName());
  }
  Publish(published_);
  SetName(root.name);
  ApplyStoredProperties(*this, root, *this);

  // Starts with the window's own name, so a control can share neither that nor the name of an
  // earlier control.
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
    ApplyStoredProperties(*control, record, *this);
    // The field receives a plain pointer while the window becomes the owner below. Binding has to
    // come before that move, which leaves `control` null.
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

// The controls go first: their native widgets live inside the window's.
TForm::~TForm() {
  controls_.clear();
}

bool TForm::SetStoredProperty(const StoredProperty& property, TForm& owner) {
  const std::string& name = property.name;
  if (name == "Caption") {
    SetCaption(StoredText(property, Name()));
  } else if (name == "ClientWidth") {
    // Sets the same width as the inherited Width property, so if a definition holds both, the
    // later one wins. ClientHeight and Height behave alike.
    SetBounds(Left(), Top(), StoredInteger(property, Name(), 0, kMaxStoredSize), Height());
  } else if (name == "ClientHeight") {
    SetBounds(Left(), Top(), Width(), StoredInteger(property, Name(), 0, kMaxStoredSize));
  } else if (name == "GUIVersion") {
    StoredText(property, Name());  // which version wrote the definition; no visible effect
  } else {
    return TControl::SetStoredProperty(property, owner);
  }
  return true;
}

void TForm::Show() {
  // The first focusable control in tab order starts with the keyboard focus.
  const std::vector<TControl*> order = TabOrderList();
  // A control that already has the focus keeps it, so a repeated Show does not send the user back
  // to the first one.
  if (!order.empty() &&
      !std::any_of(order.begin(), order.end(), [](TControl* c) { return c->Focused(); })) {
    order.front()->SetFocus();
  }
  window_->Show();
}

// Returns the first exact match in stored order, or null; ConstructFrom relies on the null to
// detect fields without a control.
TControl* TForm::FindControl(const std::string& name) const {
  for (const auto& control : controls_) {
    if (control->Name() == name) return control.get();
  }
  return nullptr;
}

void TForm::AddControl(std::unique_ptr<TControl> control) {
  controls_.push_back(std::move(control));
}

std::vector<TControl*> TForm::TabOrderList() const {
  std::vector<TControl*> order;
  for (const auto& control : controls_) {
    if (control->CanFocus()) order.push_back(control.get());
  }
  // The sort is stable, so equal values keep their stored order: A, B, C with tab orders 1, 0, 1
  // give B, A, C. A control without a stored TabOrder has -1 and comes before those numbered from
  // 0.
  std::stable_sort(order.begin(), order.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  return order;
}

// Passes on a list computed at this moment. AddControl does not refresh it, so code that adds
// controls after loading calls this again.
void TForm::ApplyTabOrder() {
  std::vector<ws::NativeControl*> natives;
  for (TControl* control : TabOrderList()) natives.push_back(&control->Native());
  window_->SetTabOrder(natives);
}

}  // namespace gui
