// The Win32 widget set: the toolkit's start and end, the event loop and the executable's path.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/widget_set.h"
#include "gui/win32/win32_support.h"

namespace gui::ws {
namespace win32 {
namespace {

bool started = false;
HFONT font = nullptr;
int scale = 1;
int system_dpi = 96;
std::vector<HWND> navigable;

}  // namespace

const wchar_t kFormClass[] = L"McareaForm";
const wchar_t kPictureClass[] = L"McareaPicture";
const wchar_t kScrollTextClass[] = L"McareaScrollText";

HINSTANCE Instance() {
  return GetModuleHandleW(nullptr);
}

namespace {

// The system's text for an error code, on one line.
std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  for (wchar_t& c : message) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  while (!message.empty() && (message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return Utf8(message);
}

}  // namespace

void CannotShowTheWindow(const char* what) {
  const DWORD code = GetLastError();
  std::string cause = std::string(what) + " failed";
  // Without a display the system gives no code at all (Wine: "no driver could be loaded").
  if (code != 0) {
    const std::string message = SystemMessage(code);
    cause += " (error " + std::to_string(code) + (message.empty() ? "" : ": " + message) + ")";
  } else {
    cause += " (the system gave no reason)";
  }
  std::string name = std::filesystem::path(ExecutablePath()).stem().string();
  if (name.empty()) name = "mcarea";
  std::fprintf(stderr, "%s: cannot show the window: %s\n", name.c_str(), cause.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

HWND Checked(HWND window, const char* what) {
  if (!window) CannotShowTheWindow(what);
  return window;
}

// One window class of ours, with the arrow cursor; a failure ends the program as no window would.
void RegisterOwnClass(WNDPROC procedure, const wchar_t* name, HBRUSH background, HICON icon,
                      HICON small_icon, const char* what) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = procedure;
  c.hInstance = Instance();
  c.hIcon = icon;
  c.hIconSm = small_icon;
  c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  c.hbrBackground = background;
  c.lpszClassName = name;
  if (!RegisterClassExW(&c)) CannotShowTheWindow(what);
}

void RegisterClasses(HICON icon, HICON small_icon) {
  const auto face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterOwnClass(FormProcedure, kFormClass, face, icon, small_icon,
                   "registering the window class");
  // Before the first run there is no picture: the window's own background shows.
  RegisterOwnClass(PictureProcedure, kPictureClass, face, nullptr, nullptr,
                   "registering the picture class");
  RegisterOwnClass(ScrollTextProcedure, kScrollTextClass, nullptr, nullptr, nullptr,
                   "registering the scrolling text class");
}

int Scale() {
  return scale;
}

bool SetDpi(int dpi) {
  const int factor = std::max(1, dpi / 96);
  if (factor == scale) return false;
  scale = factor;
  if (font) DeleteObject(font);
  font = nullptr;
  return true;
}

HFONT DefaultFont() {
  if (!font) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      // The system gives it at its own dpi: back to 96 dpi, then times the whole factor.
      LOGFONTW face = metrics.lfMessageFont;
      face.lfHeight = MulDiv(face.lfHeight, 96 * scale, system_dpi);
      face.lfWidth = MulDiv(face.lfWidth, 96 * scale, system_dpi);
      font = CreateFontIndirectW(&face);
    }
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  return font;
}

void AddNavigableWindow(HWND window) {
  navigable.push_back(window);
}

void RemoveNavigableWindow(HWND window) {
  navigable.erase(std::remove(navigable.begin(), navigable.end(), window), navigable.end());
}

bool IsNavigableWindow(HWND window) {
  return std::find(navigable.begin(), navigable.end(), window) != navigable.end();
}

}  // namespace win32

std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return win32::Utf8(path);
    }
    path.resize(path.size() * 2);
  }
}

void Initialize(const std::vector<std::pair<const unsigned char*, std::size_t>>& icon_pngs) {
  // The icon comes from the executable's own icon group, the one the system shows for the file.
  (void)icon_pngs;
  if (win32::started) return;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The manifest declares the program dpi-aware: the system gives it real pixels and the
  // screen's dpi, and the program scales itself.
  HDC screen = GetDC(nullptr);
  win32::system_dpi = std::max(96, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  win32::SetDpi(win32::system_dpi);
  const auto load = [](int metric_x, int metric_y) {
    return static_cast<HICON>(LoadImageW(win32::Instance(), L"MAINICON", IMAGE_ICON,
                                         GetSystemMetrics(metric_x), GetSystemMetrics(metric_y),
                                         LR_DEFAULTCOLOR));
  };
  win32::RegisterClasses(load(SM_CXICON, SM_CYICON), load(SM_CXSMICON, SM_CYSMICON));
  win32::started = true;
}

bool Initialized() {
  return win32::started;
}

namespace {

// The dialog keys would move the focus with the arrow keys to every control of the group, the
// labels and the picture included, where nothing shows it and no key works. On a button, Left
// and Right move it along the tab order instead and Up and Down do nothing; the edit keeps its
// arrow keys for the caret.
bool ArrowOnAButton(HWND root, const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  const WPARAM key = message.wParam;
  if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) return false;
  if (SendMessageW(message.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS) return false;
  if (key == VK_LEFT || key == VK_RIGHT) {
    SendMessageW(root, WM_NEXTDLGCTL, key == VK_LEFT ? 1 : 0, FALSE);
  }
  return true;
}

}  // namespace

void RunLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Enter and the focused button as default button, as in a dialog.
    const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    const bool navigable = root && win32::IsNavigableWindow(root);
    if (navigable && ArrowOnAButton(root, message)) continue;
    if (navigable && IsDialogMessageW(root, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Terminate() {
  PostQuitMessage(0);
}

void Finalize() {}

}  // namespace gui::ws
