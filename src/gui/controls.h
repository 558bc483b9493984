#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/component_stream.h"
#include "gui/widget_set.h"
#include "picture/image_picture.h"

namespace gui {

class TForm;

// The root of the class layer: every component knows its class name.
class TObject {
 public:
  virtual ~TObject() = default;
  virtual const char* ClassName() const = 0;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// A control on a window: bounds, and the properties its stored record may set.
class TControl : public TObject {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  void SetBounds(int left, int top, int width, int height);

  int TabOrder() const { return tab_order_; }
  virtual bool CanFocus() const { return false; }
  void SetFocus() { native_->SetFocus(); }
  bool Focused() const { return native_->Focused(); }

  // Applies one stored property; false when this class has no property of that name. A value
  // of the wrong kind throws EReadError.
  virtual bool SetStoredProperty(const StoredProperty& property, TForm& owner);
  // Called once all stored properties are in place.
  virtual void Loaded() {}

  ws::NativeControl& Native() const { return *native_; }

 protected:
  void Attach(std::unique_ptr<ws::NativeControl> native) { native_ = std::move(native); }
  virtual void BoundsChanged() {}

  ws::Bounds bounds_;
  int tab_order_ = -1;

 private:
  std::string name_;
  std::unique_ptr<ws::NativeControl> native_;
};

class TButton : public TControl {
 public:
  explicit TButton(TForm& owner);
  const char* ClassName() const override { return "TButton"; }
  bool CanFocus() const override { return true; }
  bool SetStoredProperty(const StoredProperty& property, TForm& owner) override;

  std::string Caption() const { return Native().Text(); }
  void SetCaption(const std::string& caption) { Native().SetText(caption); }
  // A click: OnClick inside the error guard; an error goes to Application.HandleException.
  void Click() noexcept;

  TNotifyEvent OnClick;
};

class TEdit : public TControl {
 public:
  explicit TEdit(TForm& owner);
  const char* ClassName() const override { return "TEdit"; }
  bool CanFocus() const override { return true; }
  bool SetStoredProperty(const StoredProperty& property, TForm& owner) override;

  std::string Text() const { return Native().Text(); }
  void SetText(const std::string& text) { Native().SetText(text); }

 protected:
  // The height follows the font, whatever is stored.
  void BoundsChanged() override;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TForm& owner);
  const char* ClassName() const override { return "TLabel"; }
  bool SetStoredProperty(const StoredProperty& property, TForm& owner) override;
  void Loaded() override { AdjustSize(); }

  std::string Caption() const { return Native().Text(); }
  // With AutoSize the label takes the size of its text, keeping its left and top.
  void SetCaption(const std::string& caption);
  bool AutoSize = true;

 private:
  void AdjustSize();
};

// Shows its picture 1:1 at its top-left; nothing until the picture is first drawn on.
class TImage : public TControl {
 public:
  explicit TImage(TForm& owner);
  const char* ClassName() const override { return "TImage"; }

  // The picture's canvas; the first request creates the picture at the control's size.
  picture::TCanvas& Canvas();
  const picture::TBitmap* Bitmap() const { return picture_ ? picture_->Bitmap() : nullptr; }

 private:
  std::unique_ptr<picture::ImagePicture> picture_;
};

}  // namespace gui
