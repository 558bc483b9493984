// The Win32 widget set's error box: a dialog of our own in the system message box's form (error
// icon, the text, "&OK" and "Cancel"), so that its button texts do not follow the system's
// language, O is OK's accelerator, and a long text is broken into lines within the screen's width.
// A text taller than the work area scrolls inside the box, so the box and its buttons stay on it.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/widget_set.h"
#include "gui/win32/win32_support.h"

namespace gui::ws {
namespace {

constexpr WORD kIconId = 100;
constexpr WORD kTextId = 101;
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;
// Lines break between words and, inside a word longer than a line, where it reaches the edge.
constexpr UINT kTextFormat = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
constexpr DWORD kTextStyle = SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL;
// At 96 dpi; times the scale factor.
constexpr int kMargin = 11;
constexpr int kGap = 7;
constexpr int kWidestText = 600;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

struct BoxTexts {
  std::wstring caption;
  std::wstring text;
};

// An in-memory dialog template: the box's frame and its four controls, all placed and sized
// when the dialog starts (in pixels of the font it then has).
class DialogTemplate {
 public:
  explicit DialogTemplate(DWORD style) {
    Dword(style);
    Dword(0);
    count_at_ = words_.size();
    Word(0);                              // number of controls, counted below
    for (int i = 0; i < 4; ++i) Word(0);  // position and size
    Word(0);                              // no menu
    Word(0);                              // the dialog class
    Word(0);                              // no title yet
  }
  void Add(DWORD style, WORD id, WORD window_class, const wchar_t* text) {
    if (words_.size() % 2) Word(0);  // each control starts on a DWORD boundary
    Dword(WS_CHILD | WS_VISIBLE | style);
    Dword(0);
    for (int i = 0; i < 4; ++i) Word(0);
    Word(id);
    Word(0xFFFF);
    Word(window_class);
    for (const wchar_t* c = text; *c; ++c) Word(static_cast<WORD>(*c));
    Word(0);
    Word(0);  // no creation data
    ++words_[count_at_];
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Word(WORD w) { words_.push_back(w); }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  std::vector<WORD> words_;
  std::size_t count_at_ = 0;
};

SIZE TextSize(HWND window, const std::wstring& text, int widest) {
  HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, win32::DefaultFont());
  RECT rect{0, 0, widest, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, kTextFormat | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return {std::min<LONG>(rect.right, widest), rect.bottom};
}

void Place(HWND dialog, int id, int x, int y, int width, int height) {
  SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Replaces the text's static control by a scrolling one of the same id, which draws the text as
// the static does; the scroll bar and the mouse wheel move it.
void MakeTextScroll(HWND dialog, const std::wstring& text) {
  DestroyWindow(GetDlgItem(dialog, kTextId));
  const HWND scrolling = win32::Checked(
      CreateWindowExW(0, win32::kScrollTextClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                      0, 0, 0, 0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)),
                      win32::Instance(), nullptr),
      "creating the error box's text");
  (void)scrolling;
}

// Lays the box out as the system's message box does: icon and text side by side, the buttons
// right-aligned below; centred on its owner and kept inside the work area.
void LayOut(HWND dialog, const BoxTexts& texts) {
  SetWindowTextW(dialog, texts.caption.c_str());
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(win32::DefaultFont()), FALSE);
  }
  SetDlgItemTextW(dialog, kTextId, texts.text.c_str());
  SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                      reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(32513))), 0);

  RECT work{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const LONG style = GetWindowLongW(dialog, GWL_STYLE);
  const LONG ex_style = GetWindowLongW(dialog, GWL_EXSTYLE);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(style), FALSE, static_cast<DWORD>(ex_style));
  const int frame_width = frame.right - frame.left;
  const int k = win32::Scale();
  const int margin = k * kMargin;
  const int gap = k * kGap;
  const int icon = GetSystemMetrics(SM_CXICON);
  const int room = (work.right - work.left) - frame_width - 3 * margin - icon;
  const auto widest = [&](int beside) {
    return std::clamp(room - beside, 100 * k, k * kWidestText);
  };
  SIZE text = TextSize(dialog, texts.text, widest(0));

  const SIZE ok = TextSize(dialog, L"OK", 1000);
  const SIZE cancel = TextSize(dialog, L"Cancel", 1000);
  const int button_width = std::max<int>(k * kButtonWidth, std::max(ok.cx, cancel.cx) + 16 * k);
  const int button_height = std::max<int>(k * kButtonHeight, ok.cy + 10 * k);
  const int text_left = margin + icon + margin;
  // A text taller than the room the work area leaves for it scrolls in that room.
  const int room_for_text =
      (work.bottom - work.top) - (frame.bottom - frame.top) - (3 * margin + button_height);
  const bool scrolls = text.cy > std::max(room_for_text, icon);
  // The scroll bar takes its width from the text's, so that the box stays as wide as the screen
  // at most; the text broken into narrower lines is only taller, and still scrolls.
  if (scrolls) text = TextSize(dialog, texts.text, widest(GetSystemMetrics(SM_CXVSCROLL)));
  const int text_width = text.cx + (scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  const int text_height = scrolls ? std::max(room_for_text, icon) : text.cy;
  if (scrolls) MakeTextScroll(dialog, texts.text);
  const int body_height = std::max<int>(icon, text_height);
  const int client_width =
      std::max(text_left + text_width + margin, 2 * margin + 2 * button_width + gap);
  const int buttons_top = margin + body_height + margin;
  const int client_height = buttons_top + button_height + margin;

  Place(dialog, kIconId, margin, margin, icon, icon);
  Place(dialog, kTextId, text_left, margin + std::max<int>(0, (icon - text_height) / 2), text_width,
        text_height);
  if (scrolls) {
    SCROLLINFO range{sizeof range,
                     SIF_RANGE | SIF_PAGE,
                     0,
                     static_cast<int>(text.cy) - 1,
                     static_cast<UINT>(text_height),
                     0,
                     0};
    SetScrollInfo(GetDlgItem(dialog, kTextId), SB_VERT, &range, FALSE);
  }
  const int cancel_left = client_width - margin - button_width;
  Place(dialog, IDOK, cancel_left - gap - button_width, buttons_top, button_width, button_height);
  Place(dialog, IDCANCEL, cancel_left, buttons_top, button_width, button_height);

  RECT outer{0, 0, client_width, client_height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(style), FALSE, static_cast<DWORD>(ex_style));
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  RECT around = work;
  if (const HWND owner = GetWindow(dialog, GW_OWNER)) GetWindowRect(owner, &around);
  const int left = std::clamp<int>((around.left + around.right - width) / 2, work.left,
                                   std::max<int>(work.left, work.right - width));
  const int top = std::clamp<int>((around.top + around.bottom - height) / 2, work.top,
                                  std::max<int>(work.top, work.bottom - height));
  SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK BoxProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      LayOut(dialog, *reinterpret_cast<const BoxTexts*>(lparam));
      MessageBeep(MB_ICONHAND);
      SetFocus(GetDlgItem(dialog, IDOK));  // OK is the default button and has the focus
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_MOUSEWHEEL:  // from the focused button: scrolls a text that scrolls
      SendDlgItemMessageW(dialog, kTextId, message, wparam, lparam);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

namespace win32 {

LRESULT CALLBACK ScrollTextProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  SCROLLINFO at{sizeof at, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(window, SB_VERT, &at);
  int position = at.nPos;
  const auto line = [window] { return static_cast<int>(TextSize(window, L"0", 1000).cy); };
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client{};
      GetClientRect(window, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      const HGDIOBJ old = SelectObject(dc, DefaultFont());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
      text.resize(static_cast<std::size_t>(
          GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
      RECT shown{0, -position, client.right, at.nMax + 1 - position};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shown, kTextFormat);
      SelectObject(dc, old);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_VSCROLL:
      switch (LOWORD(wparam)) {
        case SB_LINEUP:
          position -= line();
          break;
        case SB_LINEDOWN:
          position += line();
          break;
        case SB_PAGEUP:
          position -= static_cast<int>(at.nPage);
          break;
        case SB_PAGEDOWN:
          position += static_cast<int>(at.nPage);
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          position = at.nTrackPos;
          break;
        case SB_TOP:
          position = 0;
          break;
        case SB_BOTTOM:
          position = at.nMax;
          break;
        default:
          break;
      }
      break;
    case WM_MOUSEWHEEL:
      position -= GET_WHEEL_DELTA_WPARAM(wparam) * 3 * line() / WHEEL_DELTA;
      break;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
  const int last = std::max(0, at.nMax + 1 - static_cast<int>(at.nPage));
  position = std::clamp(position, 0, last);
  if (position != at.nPos) {
    SCROLLINFO moved{sizeof moved, SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, SB_VERT, &moved, TRUE);
    InvalidateRect(window, nullptr, FALSE);
  }
  return 0;
}

}  // namespace win32

DialogChoice ShowErrorBox(const std::string& caption, const std::string& text) {
  // The form of the message box of style 17 (MB_OKCANCEL | MB_ICONHAND): error icon, "&OK" the
  // default, then "Cancel"; lines break at each carriage return. Its owner is the active
  // window, which it disables while open.
  DialogTemplate box(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOIDLEMSG);
  box.Add(SS_ICON, kIconId, kStaticClass, L"");
  box.Add(kTextStyle, kTextId, kStaticClass, L"");
  box.Add(WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, IDOK, kButtonClass, L"&OK");
  box.Add(WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, kButtonClass, L"Cancel");
  // The wide form, since the message may quote the user's text in any script.
  const BoxTexts texts{win32::Wide(caption), win32::Wide(text)};
  const INT_PTR answer = DialogBoxIndirectParamW(win32::Instance(), box.Get(), GetActiveWindow(),
                                                 BoxProcedure, reinterpret_cast<LPARAM>(&texts));
  return answer == IDOK ? DialogChoice::Ok : DialogChoice::Cancel;
}

}  // namespace gui::ws
