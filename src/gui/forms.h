#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/controls.h"

namespace gui {

// The names a window class makes known to its stored definition: each control field by the
// control's name, each event handler by its method name.
class Published {
 public:
  template <class Control>
  void Field(const std::string& name, Control*& field) {
    fields_[name] = [&field](TControl* control) {
      field = dynamic_cast<Control*>(control);
      return field != nullptr;
    };
    field_order_.push_back(name);
  }
  void Method(const std::string& name, TNotifyEvent method) { methods_[name] = std::move(method); }

  // Binds the field of that name, if any, to `control`; false when the field is of another class.
  bool BindField(const std::string& name, TControl* control) const;
  const std::vector<std::string>& FieldOrder() const { return field_order_; }
  const TNotifyEvent* FindMethod(const std::string& name) const;

 private:
  std::map<std::string, std::function<bool(TControl*)>> fields_;
  std::vector<std::string> field_order_;
  std::map<std::string, TNotifyEvent> methods_;
};

// A top-level window. A window class derives from it, declares its control fields and handlers
// and lists them in Publish; Construct fills it from the stored definition of its class name.
class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Builds the window from the stored definition embedded under the class name in capitals.
  void Construct();
  // The same from explicit data (tests, other builds).
  void ConstructFrom(std::span<const std::uint8_t> definition);

  bool SetStoredProperty(const StoredProperty& property, TForm& owner) override;
  virtual void Publish(Published& published) { (void)published; }
  const TNotifyEvent* FindMethod(const std::string& name) const {
    return published_.FindMethod(name);
  }

  std::string Caption() const { return Native().Text(); }
  void SetCaption(const std::string& caption) { Native().SetText(caption); }
  void Show();
  void Close() { window_->Close(); }

  // The window's controls, in stored order; the window owns them.
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
  TControl* FindControl(const std::string& name) const;
  void AddControl(std::unique_ptr<TControl> control);
  // The focusable controls by tab order, as the keyboard walks them.
  std::vector<TControl*> TabOrderList() const;
  void ApplyTabOrder();

  ws::NativeWindow& Window() const { return *window_; }
  std::function<void()> OnClosed;

 private:
  ws::NativeWindow* window_ = nullptr;  // owned as the base class's native control
  Published published_;
  std::vector<std::unique_ptr<TControl>> controls_;
};

}  // namespace gui
