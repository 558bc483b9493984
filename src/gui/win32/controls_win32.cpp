// The Win32 widget set's window and controls: a top-level window of our own class with BUTTON,
// EDIT and STATIC children and a picture child that blits its bitmap.
#include <windows.h>

#include <algorithm>
#include <map>
#include <vector>

#include "gui/widget_set.h"
#include "gui/win32/win32_support.h"
#include "picture/bitmap.h"

namespace gui::ws {
namespace {

using win32::Scaled;
using win32::Unscaled;
using win32::Wide;

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Control identifiers start above IDOK and IDCANCEL, which the dialog keys send to the window
// itself: Enter in the edit and Escape then reach no control.
constexpr int kFirstControlId = 100;

class Win32Window;
class Win32Control;

std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return win32::Utf8(text);
}

// The size of one line of text in the default font, in screen pixels.
Extent TextExtent(const std::string& text) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, win32::DefaultFont());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const std::wstring wide = Wide(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {static_cast<int>(size.cx), static_cast<int>(metrics.tmHeight)};
}

class Win32Window : public NativeWindow {
 public:
  explicit Win32Window(std::function<void()> on_close) : on_close_(std::move(on_close)) {
    window_ = win32::Checked(
        CreateWindowExW(0, win32::kFormClass, L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, win32::Instance(), this),
        "creating the window");
    win32::AddNavigableWindow(window_);
  }
  ~Win32Window() override {
    win32::RemoveNavigableWindow(window_);
    DestroyWindow(window_);
  }

  void SetBounds(const Bounds& b) override {
    bounds_ = b;
    // The bounds are the client area's; the frame and caption go around it.
    RECT outer{Scaled(b.left), Scaled(b.top), Scaled(b.left + b.width), Scaled(b.top + b.height)};
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
    SetWindowPos(window_, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void SetText(const std::string& text) override { SetWindowTextW(window_, Wide(text).c_str()); }
  std::string Text() const override { return WindowText(window_); }
  Extent PreferredExtent() const override {
    RECT client{};
    GetClientRect(window_, &client);
    return {Unscaled(client.right), Unscaled(client.bottom)};
  }
  void SetFocus() override { SetForegroundWindow(window_); }
  bool Focused() const override { return GetActiveWindow() == window_; }
  void Invalidate() override { InvalidateRect(window_, nullptr, TRUE); }
  void Show() override {
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    RestoreFocus();
    UpdateWindow(window_);
  }
  void Close() override { SendMessageW(window_, WM_CLOSE, 0, 0); }
  void SetTabOrder(const std::vector<NativeControl*>& order) override;

  HWND Handle() const { return window_; }
  bool Visible() const { return IsWindowVisible(window_) != FALSE; }
  int NextControlId() { return next_id_++; }
  void AddControl(Win32Control* control) { controls_.push_back(control); }
  void RemoveControl(Win32Control* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  }
  void OnClick(int id, std::function<void()> handler) { clicks_[id] = std::move(handler); }
  // The child that has (or gets, once the window shows) the keyboard focus.
  void SetFocusChild(HWND child) { focus_child_ = child; }
  HWND FocusChild() const { return focus_child_; }

  LRESULT Receive(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void RestoreFocus() {
    if (focus_child_ && IsWindow(focus_child_)) ::SetFocus(focus_child_);
  }
  void Command(int id, int code, HWND control);
  void MoveFocus(WPARAM wparam, LPARAM lparam);
  void DpiChanged(int dpi, const RECT& suggested);

  HWND window_ = nullptr;
  Bounds bounds_;
  std::vector<Win32Control*> controls_;
  std::function<void()> on_close_;
  std::map<int, std::function<void()>> clicks_;
  HWND focus_child_ = nullptr;
  int next_id_ = kFirstControlId;
};

// A child control: one system control window inside a Win32Window.
class Win32Control : public NativeControl {
 public:
  Win32Control(Win32Window& parent, const wchar_t* window_class, DWORD style, DWORD ex_style)
      : parent_(parent), id_(parent.NextControlId()) {
    window_ = win32::Checked(
        CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                        parent.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                        win32::Instance(), nullptr),
        "creating a control");
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(win32::DefaultFont()), FALSE);
    parent_.AddControl(this);
  }
  ~Win32Control() override {
    parent_.RemoveControl(this);
    if (parent_.FocusChild() == window_) parent_.SetFocusChild(nullptr);
    DestroyWindow(window_);
  }

  void SetBounds(const Bounds& b) override {
    bounds_ = b;
    SetWindowPos(window_, nullptr, Scaled(b.left), Scaled(b.top), Scaled(b.width), Scaled(b.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // After a change of the scale factor: the font and the bounds at the new one.
  void Rescale() {
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(win32::DefaultFont()), FALSE);
    SetBounds(bounds_);
  }
  void SetText(const std::string& text) override { SetWindowTextW(window_, Wide(text).c_str()); }
  std::string Text() const override { return WindowText(window_); }
  Extent PreferredExtent() const override {
    const Extent text = TextExtent(Text());
    return {Unscaled(text.width), Unscaled(text.height)};
  }
  void SetFocus() override {
    parent_.SetFocusChild(window_);
    if (parent_.Visible()) ::SetFocus(window_);
  }
  bool Focused() const override {
    return parent_.Visible() ? GetFocus() == window_ : parent_.FocusChild() == window_;
  }
  void Invalidate() override { InvalidateRect(window_, nullptr, TRUE); }

  HWND Handle() const { return window_; }
  int Id() const { return id_; }

 protected:
  Win32Window& parent_;
  HWND window_ = nullptr;
  int id_;
  Bounds bounds_;
};

class Win32Edit : public Win32Control {
 public:
  explicit Win32Edit(Win32Window& parent)
      : Win32Control(parent, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE) {
    SendMessageW(window_, EM_SETLIMITTEXT, 0, 0);  // no length limit
  }
  // The height of a single line in the font, with the sunken border and its margins.
  Extent PreferredExtent() const override {
    const Extent text = TextExtent("");
    return {Unscaled(text.width),
            Unscaled(text.height + 2 * GetSystemMetrics(SM_CYEDGE) + 4 * win32::Scale())};
  }
};

class Win32Picture : public Win32Control {
 public:
  Win32Picture(Win32Window& parent, std::function<const picture::TBitmap*()> picture)
      : Win32Control(parent, win32::kPictureClass, 0, 0), picture_(std::move(picture)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  void Paint(HDC dc) const {
    const picture::TBitmap* bitmap = picture_();
    if (!bitmap) return;
    // 0xRRGGBB words are exactly a top-down 32-bit DIB's blue, green, red, unused bytes.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bitmap->Width();
    info.bmiHeader.biHeight = -bitmap->Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Each pixel a k x k block: copying whole pixels, nothing blended.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, Scaled(bitmap->Width()), Scaled(bitmap->Height()), 0, 0,
                  bitmap->Width(), bitmap->Height(), bitmap->Pixels().data(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
  }

 private:
  std::function<const picture::TBitmap*()> picture_;
};

Win32Window* WindowOf(HWND window) {
  return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::SetTabOrder(const std::vector<NativeControl*>& order) {
  // The dialog keys walk the children in z-order.
  HWND previous = HWND_TOP;
  for (NativeControl* control : order) {
    const HWND child = static_cast<Win32Control*>(control)->Handle();
    SetWindowPos(child, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = child;
  }
}

void Win32Window::Command(int id, int code, HWND control) {
  if (!control) return;  // IDOK or IDCANCEL from the dialog keys: no default or cancel button
  if (code == BN_SETFOCUS || code == BN_KILLFOCUS) {
    // The focused button is the default button, so Enter clicks it as Space does.
    SendMessageW(control, BM_SETSTYLE, code == BN_SETFOCUS ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                 TRUE);
  } else if (code == BN_CLICKED) {
    const auto click = clicks_.find(id);
    if (click != clicks_.end()) click->second();
  }
}

void Win32Window::DpiChanged(int dpi, const RECT& suggested) {
  if (!win32::SetDpi(dpi)) return;
  for (Win32Control* control : controls_) control->Rescale();
  // Where the system suggests (on the new screen), at the size of the new factor.
  RECT outer{0, 0, Scaled(bounds_.width), Scaled(bounds_.height)};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, outer.right - outer.left,
               outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32Window::MoveFocus(WPARAM wparam, LPARAM lparam) {
  HWND next = LOWORD(lparam) ? reinterpret_cast<HWND>(wparam)
                             : GetNextDlgTabItem(window_, GetFocus(), wparam != 0);
  if (!next) return;
  ::SetFocus(next);
  if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageW(next, EM_SETSEL, 0, -1);
  }
}

LRESULT Win32Window::Receive(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_NEXTDLGCTL:  // Tab and Shift+Tab from the dialog keys
      MoveFocus(wparam, lparam);
      return 0;
    case DM_GETDEFID: {
      // Enter goes to the default button: the focused button, if any; else to none.
      const HWND focus = GetFocus();
      const int id = focus && IsChild(window_, focus) ? GetDlgCtrlID(focus) : 0;
      return clicks_.count(id) ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) focus_child_ = focus;
        return 0;
      }
      if (focus_child_ && IsWindow(focus_child_)) {
        ::SetFocus(focus_child_);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (focus_child_ && IsWindow(focus_child_)) ::SetFocus(focus_child_);
      return 0;
    case 0x02E0:  // WM_DPICHANGED: the window is on a screen of another dpi
      DpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_CLOSE:
      // Closing is always allowed; the window itself goes with its form.
      ShowWindow(window_, SW_HIDE);
      if (on_close_) on_close_();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace

namespace win32 {

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  Win32Window* form = WindowOf(window);
  if (!form || form->Handle() != window) return DefWindowProcW(window, message, wparam, lparam);
  // Nothing may unwind through the system's frames; the handlers report their own errors.
  try {
    return form->Receive(message, wparam, lparam);
  } catch (...) {
    std::terminate();
  }
}

LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (const auto* picture =
            reinterpret_cast<const Win32Picture*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      picture->Paint(dc);
    }
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace win32

std::unique_ptr<NativeWindow> CreateFormWindow(std::function<void()> on_close) {
  return std::make_unique<Win32Window>(std::move(on_close));
}

std::unique_ptr<NativeControl> CreateButton(NativeWindow& parent, std::function<void()> on_click) {
  auto& window = static_cast<Win32Window&>(parent);
  auto button =
      std::make_unique<Win32Control>(window, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0);
  window.OnClick(button->Id(), std::move(on_click));
  return button;
}

std::unique_ptr<NativeControl> CreateEdit(NativeWindow& parent) {
  return std::make_unique<Win32Edit>(static_cast<Win32Window&>(parent));
}

std::unique_ptr<NativeControl> CreateLabel(NativeWindow& parent) {
  // Plain text: an ampersand in a caption is shown, not taken as an accelerator mark.
  return std::make_unique<Win32Control>(static_cast<Win32Window&>(parent), L"STATIC",
                                        SS_LEFT | SS_NOPREFIX, 0);
}

std::unique_ptr<NativeControl> CreateImage(NativeWindow& parent,
                                           std::function<const picture::TBitmap*()> picture) {
  return std::make_unique<Win32Picture>(static_cast<Win32Window&>(parent), std::move(picture));
}

}  // namespace gui::ws
