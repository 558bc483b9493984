// The web widget set's window and controls: page elements placed at their bounds in CSS pixels.
#include <utility>
#include <vector>

#include "gui/web/web_support.h"
#include "gui/widget_set.h"
#include "picture/bitmap.h"

namespace gui::ws {
namespace {

using web::ElementKind;

// How a control shows its element to the window (for the tab order).
class WebElementHolder {
 public:
  virtual ~WebElementHolder() = default;
  virtual int Handle() const = 0;
};

// Base is NativeWindow or NativeControl, so one set of forwarding methods serves both. The object
// owns the element behind its handle from construction to destruction.
template <class Base>
class WebElement : public Base, public WebElementHolder {
 public:
  explicit WebElement(int handle) : handle_(handle) {}
  ~WebElement() override { web::DestroyElement(handle_); }
  // A copy would hold the same handle, and the element would be destroyed twice. Deleting these
  // also rules out moves.
  WebElement(const WebElement&) = delete;
  WebElement& operator=(const WebElement&) = delete;

  void SetBounds(const Bounds& bounds) override { web::SetElementBounds(handle_, bounds); }
  void SetText(const std::string& text) override { web::SetElementText(handle_, text); }
  std::string Text() const override { return web::ElementText(handle_); }
  Extent PreferredExtent() const override { return web::ElementPreferredExtent(handle_); }
  void SetFocus() override { web::FocusElement(handle_); }
  bool Focused() const override { return web::ElementFocused(handle_); }
  // Nothing to do for elements without a picture; WebImage overrides this to ask for a paint.
  void Invalidate() override {}
  int Handle() const override { return handle_; }

 private:
  int handle_;
};

class WebWindow : public WebElement<NativeWindow> {
 public:
  explicit WebWindow(std::function<void()> on_close)
      : WebElement(web::CreateWindowElement()), on_close_(std::move(on_close)) {
    // A close request from the page takes the same path as a call to Close(). The callback holds
    // this object's address, which stays fixed because the class can be neither copied nor moved.
    web::OnCloseRequest(Handle(), [this] { Close(); });
  }
  void Show() override { web::ShowWindowElement(Handle()); }
  // Closing is always allowed: the window goes, and its owner hears of it.
  void Close() override {
    // The order matters to the owner: its callback runs after the hide call. The element itself
    // stays until the destructor.
    web::HideWindowElement(Handle());
    if (on_close_) on_close_();
  }
  void SetTabOrder(const std::vector<NativeControl*>& order) override {
    std::vector<int> handles;
    for (NativeControl* control : order) {
      // NativeControl knows nothing of handles, so this casts across to the holder base; a control
      // of another kind would throw std::bad_cast.
      handles.push_back(dynamic_cast<WebElementHolder&>(*control).Handle());
    }
    web::SetWindowTabOrder(Handle(), handles);
  }

 private:
  std::function<void()> on_close_;
};

// The cast is unchecked: the window must be a WebWindow, as CreateFormWindow makes.
int HandleOf(NativeWindow& window) {
  return static_cast<WebWindow&>(window).Handle();
}

class WebImage : public WebElement<NativeControl> {
 public:
  WebImage(int handle, std::function<const picture::TBitmap*()> picture)
      : WebElement(handle), picture_(std::move(picture)) {}
  // The picture is painted when the event loop waits next, as the desktop repaints.
  void Invalidate() override {
    // Only the request is made here. Paint() asks picture_ for the bitmap when it runs, so it
    // shows the picture of that moment, not the one at the time of this call.
    web::RequestPaint(Handle(), [this] { Paint(); });
  }

 private:
  void Paint() const {
    const picture::TBitmap* bitmap = picture_();
    if (!bitmap) return;  // no picture yet: the window's background shows through
    web::PaintElement(Handle(), bitmap->Pixels().data(), bitmap->Width(), bitmap->Height());
  }
  std::function<const picture::TBitmap*()> picture_;
};

}  // namespace

std::unique_ptr<NativeWindow> CreateFormWindow(std::function<void()> on_close) {
  return std::make_unique<WebWindow>(std::move(on_close));
}

std::unique_ptr<NativeControl> CreateButton(NativeWindow& parent, std::function<void()> on_click) {
  // Kept as its concrete type until the return, because Handle() is needed to attach the click
  // handler and NativeControl does not offer it.
  auto button = std::make_unique<WebElement<NativeControl>>(
      web::CreateControlElement(HandleOf(parent), ElementKind::Button));
  web::OnClick(button->Handle(), std::move(on_click));
  return button;
}

std::unique_ptr<NativeControl> CreateEdit(NativeWindow& parent) {
  return std::make_unique<WebElement<NativeControl>>(
      web::CreateControlElement(HandleOf(parent), ElementKind::Edit));
}

std::unique_ptr<NativeControl> CreateLabel(NativeWindow& parent) {
  return std::make_unique<WebElement<NativeControl>>(
      web::CreateControlElement(HandleOf(parent), ElementKind::Label));
}

std::unique_ptr<NativeControl> CreateImage(NativeWindow& parent,
                                           std::function<const picture::TBitmap*()> picture) {
  // The function is stored, not called, so the image can be created before a bitmap exists.
  return std::make_unique<WebImage>(web::CreateControlElement(HandleOf(parent), ElementKind::Image),
                                    std::move(picture));
}

}  // namespace gui::ws
