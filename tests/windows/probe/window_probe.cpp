// Runs beside the program under Wine and prints, as one JSON object, what the system knows of
// every visible top-level window of other processes: title, class, client area on the screen,
// and each child control's class, text, bounds and whether it has the keyboard focus. The tests
// read the window's state through it rather than through pixels. `window_probe --set-edit TEXT`
// instead puts TEXT into the first edit control of those windows, as a paste would (typing
// thousands of characters with the keys would take minutes).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text_win32.h"

namespace {

using platform::Utf8;

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Text(HWND window) {
  // WM_GETTEXT reaches controls of another process, which GetWindowText does not.
  const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return Utf8(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return Utf8(name);
}

std::string Rect(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "[%ld,%ld,%ld,%ld]", static_cast<long>(r.left),
                static_cast<long>(r.top), static_cast<long>(r.right - r.left),
                static_cast<long>(r.bottom - r.top));
  return text;
}

struct Top {
  HWND window;
  std::vector<HWND> children;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
  reinterpret_cast<Top*>(list)->children.push_back(child);
  return TRUE;
}

BOOL CALLBACK CollectTop(HWND window, LPARAM list) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() && IsWindowVisible(window)) {
    reinterpret_cast<std::vector<Top>*>(list)->push_back({window, {}});
  }
  return TRUE;
}

void Field(std::string& out, const char* key, const std::string& value) {
  out += key;
  out += ':';
  out += value;
}

const char* Boolean(bool value) {
  return value ? "true" : "false";
}

}  // namespace

int main(int argc, char** argv) {
  // The coordinates of windows that scale with the screen's dpi, unconverted.
  SetProcessDPIAware();
  std::vector<Top> tops;
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&tops));
  if (argc == 3 && std::string(argv[1]) == "--set-edit") {
    for (Top& top : tops) {
      EnumChildWindows(top.window, CollectChild, reinterpret_cast<LPARAM>(&top));
      for (const HWND child : top.children) {
        if (ClassOf(child) == "Edit") {
          SendMessageA(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
          return 0;
        }
      }
    }
    return 1;
  }
  std::string out = "[";
  for (std::size_t t = 0; t < tops.size(); ++t) {
    Top& top = tops[t];
    EnumChildWindows(top.window, CollectChild, reinterpret_cast<LPARAM>(&top));
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(top.window, nullptr), &gui);
    RECT client{};
    GetClientRect(top.window, &client);
    MapWindowPoints(top.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT outer{};
    GetWindowRect(top.window, &outer);
    if (t) out += ",";
    Field(out, "{\"title\"", Json(Text(top.window)));
    Field(out, ",\"class\"", Json(ClassOf(top.window)));
    Field(out, ",\"client\"", Rect(client));
    Field(out, ",\"outer\"", Rect(outer));
    Field(out, ",\"enabled\"", Boolean(IsWindowEnabled(top.window)));
    Field(out, ",\"active\"", Boolean(gui.hwndActive == top.window));
    out += ",\"children\":[";
    for (std::size_t c = 0; c < top.children.size(); ++c) {
      const HWND child = top.children[c];
      RECT bounds{};
      GetWindowRect(child, &bounds);
      MapWindowPoints(nullptr, top.window, reinterpret_cast<POINT*>(&bounds), 2);
      if (c) out += ",";
      Field(out, "{\"class\"", Json(ClassOf(child)));
      Field(out, ",\"text\"", Json(Text(child)));
      Field(out, ",\"bounds\"", Rect(bounds));
      Field(out, ",\"style\"", std::to_string(GetWindowLongW(child, GWL_STYLE)));
      Field(out, ",\"visible\"", Boolean(IsWindowVisible(child)));
      Field(out, ",\"focused\"", Boolean(gui.hwndFocus == child));
      out += "}";
    }
    out += "]}";
  }
  out += "]\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
