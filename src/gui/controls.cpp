/*
 * Wraps native widgets as controls that a stored definition can configure. Each constructor
 * creates its widget on the owner's window and attaches it, which must happen before any bounds or
 * text are set. A stored property is tried in the concrete class first and then in TControl; false
 * means that neither knows it. Bounds and tab order are kept here, while captions and texts live
 * in the native widget.
 */
#include "gui/controls.h"

#include "gui/application.h"
#include "gui/forms.h"
#include "gui/gui_errors.h"
#include "gui/stored_values.h"

namespace gui {

void TControl::SetBounds(int left, int top, int width, int height) {
  bounds_ = {left, top, width, height};
  // Runs between storing and applying, so that a subclass can correct bounds_ before the native
  // control receives it.
  BoundsChanged();
  native_->SetBounds(bounds_);
}

bool TControl::SetStoredProperty(const StoredProperty& property, TForm&) {
  const std::string& name = property.name;
  // A lambda, so that the value is converted and range checked only once the name has matched;
  // other properties may hold no integer at all.
  const auto position = [&] {
    return StoredInteger(property, Name(), kMinStoredPosition, kMaxStoredPosition);
  };
  const auto size = [&] { return StoredInteger(property, Name(), 0, kMaxStoredSize); };
  if (name == "Left") {
    SetBounds(position(), Top(), Width(), Height());
  } else if (name == "Top") {
    SetBounds(Left(), position(), Width(), Height());
  } else if (name == "Width") {
    SetBounds(Left(), Top(), size(), Height());
  } else if (name == "Height") {
    SetBounds(Left(), Top(), Width(), size());
  } else if (name == "TabOrder" && CanFocus()) {
    // Reached only by controls that can take the focus; for others TabOrder counts as an unknown
    // property.
    tab_order_ = StoredInteger(property, Name());
  } else {
    return false;
  }
  return true;
}

TButton::TButton(TForm& owner) {
  Attach(ws::CreateButton(owner.Window(), [this] { Click(); }));
}

bool TButton::SetStoredProperty(const StoredProperty& property, TForm& owner) {
  if (property.name == "Caption") {
    SetCaption(StoredText(property, Name()));
  } else if (property.name == "OnClick") {
    const std::string& method = StoredIdentifier(property, Name());
    const TNotifyEvent* handler = owner.FindMethod(method);
    if (!handler) {
      throw EReadError("Stored event " + Name() + ".OnClick names the method \"" + method +
                       "\", which " + owner.ClassName() + " does not publish");
    }
    // Stored as a copy. The lookup works only if the window has published its methods before its
    // controls are filled.
    OnClick = *handler;
  } else {
    return TControl::SetStoredProperty(property, owner);
  }
  return true;
}

void TButton::Click() noexcept {
  if (!OnClick) return;
  try {
    OnClick(this);
  } catch (...) {
    // Click is noexcept, so an error leaving it would end in std::terminate. The call stays inside
    // the catch block because HandleException reads the current exception.
    Application.HandleException(this);
  }
}

TEdit::TEdit(TForm& owner) {
  Attach(ws::CreateEdit(owner.Window()));
}

bool TEdit::SetStoredProperty(const StoredProperty& property, TForm& owner) {
  if (property.name == "Text") {
    SetText(StoredText(property, Name()));
    return true;
  }
  return TControl::SetStoredProperty(property, owner);
}

void TEdit::BoundsChanged() {
  // Overrides the height just requested: with a preferred height of 23, asking for 50 leaves 23.
  bounds_.height = Native().PreferredExtent().height;
}

TLabel::TLabel(TForm& owner) {
  Attach(ws::CreateLabel(owner.Window()));
}

bool TLabel::SetStoredProperty(const StoredProperty& property, TForm& owner) {
  if (property.name == "Caption") {
    SetCaption(StoredText(property, Name()));
  } else if (property.name == "ParentColor") {
    // Read only so that a value of the wrong kind still throws.
    StoredBoolean(property, Name());  // a label has no background of its own either way
  } else {
    return TControl::SetStoredProperty(property, owner);
  }
  return true;
}

void TLabel::SetCaption(const std::string& caption) {
  Native().SetText(caption);
  AdjustSize();
}

// Loaded repeats this after the caption has been set, because a Width or Height stored after
// Caption would otherwise replace the fitted size.
void TLabel::AdjustSize() {
  if (!AutoSize) return;
  const ws::Extent extent = Native().PreferredExtent();
  SetBounds(Left(), Top(), extent.width, extent.height);
}

TImage::TImage(TForm& owner) {
  // The widget asks for the bitmap through a callback, since the picture may be created long after
  // the widget and is null until then.
  Attach(ws::CreateImage(owner.Window(), [this] { return Bitmap(); }));
}

picture::TCanvas& TImage::Canvas() {
  // The size is taken once, at the first request; later changes to the control's bounds do not
  // resize the picture.
  if (!picture_) {
    picture_ = std::make_unique<picture::ImagePicture>(Width(), Height());
    picture_->OnChange = [this] { Native().Invalidate(); };
  }
  return picture_->Canvas();
}

}  // namespace gui
