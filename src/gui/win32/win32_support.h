#pragma once

// What the Win32 widget set's parts share: text conversion, the window classes, the font and
// the list of top-level windows whose keyboard navigation the event loop handles.
#include <windows.h>

#include "platform/text_win32.h"

namespace gui::ws::win32 {

using platform::Utf8;
using platform::Wide;

HINSTANCE Instance();

// Ends the program when a window or class the window needs cannot be made (no display, the
// system out of resources): one line "NAME: cannot show the window: CAUSE" on standard error,
// exit status 1, as the other widget sets do. `what` names the call that failed; the system's
// last error, read first, gives the cause.
[[noreturn]] void CannotShowTheWindow(const char* what);
// A window the widget set created, checked.
HWND Checked(HWND window, const char* what);

extern const wchar_t kFormClass[];
extern const wchar_t kPictureClass[];
// The error box's text when it is taller than the screen: it scrolls.
extern const wchar_t kScrollTextClass[];
// Registers the classes above (with the procedures the controls define); once.
void RegisterClasses(HICON icon, HICON small_icon);
LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ScrollTextProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The whole factor the layout is scaled by: the screen's dpi / 96 rounded down, at least 1.
// Positions, sizes and the font scale together, so that the window at factor k is the 96 dpi
// window k times, and the picture's pixels become k x k blocks, never blurred or uneven.
int Scale();
// Takes a new dpi (the window moved to another screen); true when the factor changed.
bool SetDpi(int dpi);
// Logical pixels (the stored definition's) to the screen's, and back (rounded up, so that a
// text measured in the scaled font still fits).
inline int Scaled(int logical) {
  return logical * Scale();
}
inline int Unscaled(int physical) {
  return (physical + Scale() - 1) / Scale();
}

// The system's message font at the 96 dpi size times Scale(), which every control uses (no
// control stores a font).
HFONT DefaultFont();

// Top-level windows that get dialog-style keyboard navigation in the event loop.
void AddNavigableWindow(HWND window);
void RemoveNavigableWindow(HWND window);
bool IsNavigableWindow(HWND window);

}  // namespace gui::ws::win32
