// The Win32 widget set's error box: the system's message box.
#include <windows.h>

#include "gui/widget_set.h"
#include "gui/win32/win32_support.h"

namespace gui::ws {

DialogChoice ShowErrorBox(const std::string& caption, const std::string& text) {
  // Style 17: "&OK" (the default) and "Cancel", with the error icon. The box breaks lines at
  // the carriage returns itself. Its owner is the active window, which it disables while open.
  // The wide form, since the message may quote the user's text in any script.
  constexpr UINT kStyle = MB_OKCANCEL | MB_ICONHAND;
  static_assert(kStyle == 17);
  const int answer = MessageBoxW(GetActiveWindow(), win32::Wide(text).c_str(),
                                 win32::Wide(caption).c_str(), kStyle);
  return answer == IDOK ? DialogChoice::Ok : DialogChoice::Cancel;
}

}  // namespace gui::ws
