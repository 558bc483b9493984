#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/widget_set.h"

// The page elements under the web widget set, each known by a handle; the browser's side of it
// is widgets.js.
namespace gui::ws::web {

enum class ElementKind { Button = 1, Edit = 2, Label = 3, Image = 4 };

int CreateWindowElement();
int CreateControlElement(int window, ElementKind kind);
void DestroyElement(int handle);
void SetElementBounds(int handle, const Bounds& bounds);
void SetElementText(int handle, const std::string& text);
std::string ElementText(int handle);
Extent ElementPreferredExtent(int handle);
void FocusElement(int handle);
bool ElementFocused(int handle);
void ShowWindowElement(int handle);
void HideWindowElement(int handle);
void SetWindowTabOrder(int window, const std::vector<int>& order);
// 0xRRGGBB pixels, row by row.
void PaintElement(int handle, const std::uint32_t* pixels, int width, int height);

// What the event loop does with the page's input: a click on a button, a close request of a
// window (its close box).
void OnClick(int handle, std::function<void()> action);
void OnCloseRequest(int handle, std::function<void()> action);
void Forget(int handle);

// A task the page hands the program (a question of the lesson panel, by its number): done by
// the event loop in its turn with the clicks, never inside a run, also queued while an error
// box is open.
void OnPageTask(std::function<void(int)> task);

// Pictures that asked for a repaint are painted when the loop waits next (or an error box opens),
// never at once.
void RequestPaint(int handle, std::function<void()> paint);
void PaintRequested();

}  // namespace gui::ws::web
