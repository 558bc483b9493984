// The web widget set: the toolkit's start and end, the event loop, and the page elements it
// makes through widgets.js.
#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "gui/web/web_support.h"
#include "gui/widget_set.h"

namespace gui::ws {
namespace web {
namespace {

// clang-format off
EM_JS(void, JsStart, (const unsigned char* icon, int size), {
  mcareaWidgets.start(size > 0 ? HEAPU8.slice(icon, icon + size) : null);
});
EM_JS(int, JsCreateWindow, (), { return mcareaWidgets.createWindow(); });
EM_JS(int, JsCreateControl, (int window, int kind), {
  return mcareaWidgets.createControl(window, kind);
});
EM_JS(void, JsDestroy, (int handle), { mcareaWidgets.destroy(handle); });
EM_JS(void, JsSetBounds, (int handle, int left, int top, int width, int height), {
  mcareaWidgets.setBounds(handle, left, top, width, height);
});
EM_JS(void, JsSetText, (int handle, const char* text, int length), {
  mcareaWidgets.setText(handle, mcareaWidgets.utf8(text, length));
});
// Returns a block of the program's heap, or null, and writes the byte count through length; the
// caller owns the block and releases it with free.
EM_JS(char*, JsText, (int handle, int* length), {
  return mcareaWidgets.copyOut(mcareaWidgets.text(handle), length);
});
// The pointer is a byte address and HEAP32 counts in 4-byte ints, hence the shift: an extent at
// address 4096 fills HEAP32[1024] with the width and HEAP32[1025] with the height.
EM_JS(void, JsPreferredExtent, (int handle, int* extent), {
  var size = mcareaWidgets.preferredExtent(handle);
  HEAP32[extent >> 2] = size[0];
  HEAP32[(extent >> 2) + 1] = size[1];
});
EM_JS(void, JsSetFocus, (int handle), { mcareaWidgets.setFocus(handle); });
EM_JS(int, JsFocused, (int handle), { return mcareaWidgets.focused(handle) ? 1 : 0; });
EM_JS(void, JsShow, (int handle), { mcareaWidgets.show(handle); });
EM_JS(void, JsHide, (int handle), { mcareaWidgets.hide(handle); });
// Array.from copies the handles out of the heap, so the page's list does not depend on the
// caller's vector, which may be gone after the call.
EM_JS(void, JsSetTabOrder, (int window, const int* handles, int count), {
  mcareaWidgets.setTabOrder(window, Array.from(HEAP32.subarray(handles >> 2, (handles >> 2) + count)));
});
// Unlike the tab order, the pixels go over as a view of the heap, without a copy here; pixels must
// hold width * height words.
EM_JS(void, JsPaint, (int handle, const std::uint32_t* pixels, int width, int height), {
  mcareaWidgets.paint(handle, HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height),
                      width, height);
});
// Suspends the C++ caller until the page's promise settles, which leaves the browser free to run
// meanwhile.
EM_ASYNC_JS(int, JsNextEvent, (), { return await mcareaWidgets.nextEvent(); });
// clang-format on

bool started = false;
bool terminating = false;
std::map<int, std::function<void()>> clicks;
std::map<int, std::function<void()>> close_requests;
// Keyed by handle, so several requests before the next painting leave one entry, the latest.
std::map<int, std::function<void()>> repaints;
std::function<void(int)> page_task;

}  // namespace

int CreateWindowElement() {
  return JsCreateWindow();
}

int CreateControlElement(int window, ElementKind kind) {
  return JsCreateControl(window, static_cast<int>(kind));
}

// Handlers and a queued repaint go first, so that none stays registered under the handle of a
// removed element.
void DestroyElement(int handle) {
  Forget(handle);
  JsDestroy(handle);
}

void SetElementBounds(int handle, const Bounds& b) {
  JsSetBounds(handle, b.left, b.top, b.width, b.height);
}

// Texts cross with their length, so that a NUL in them crosses too.
void SetElementText(int handle, const std::string& text) {
  JsSetText(handle, text.data(), static_cast<int>(text.size()));
}

// The length, not a terminator, decides where the text ends; a null result reads as an empty text.
std::string ElementText(int handle) {
  int length = 0;
  const std::unique_ptr<char, decltype(&std::free)> text(JsText(handle, &length), &std::free);
  return text ? std::string(text.get(), static_cast<std::size_t>(length)) : std::string();
}

Extent ElementPreferredExtent(int handle) {
  int extent[2] = {0, 0};
  JsPreferredExtent(handle, extent);
  return {extent[0], extent[1]};
}

void FocusElement(int handle) {
  JsSetFocus(handle);
}

bool ElementFocused(int handle) {
  return JsFocused(handle) != 0;
}

void ShowWindowElement(int handle) {
  JsShow(handle);
}

void HideWindowElement(int handle) {
  JsHide(handle);
}

void SetWindowTabOrder(int window, const std::vector<int>& order) {
  JsSetTabOrder(window, order.data(), static_cast<int>(order.size()));
}

void PaintElement(int handle, const std::uint32_t* pixels, int width, int height) {
  JsPaint(handle, pixels, width, height);
}

void OnClick(int handle, std::function<void()> action) {
  clicks[handle] = std::move(action);
}

void OnCloseRequest(int handle, std::function<void()> action) {
  close_requests[handle] = std::move(action);
}

void Forget(int handle) {
  clicks.erase(handle);
  close_requests.erase(handle);
  repaints.erase(handle);
}

void OnPageTask(std::function<void(int)> task) {
  page_task = std::move(task);
}

void RequestPaint(int handle, std::function<void()> paint) {
  repaints[handle] = std::move(paint);
}

// The queue is emptied before the first paint runs: a paint that requests another adds to the new
// map, which waits for the next call and leaves this iteration undisturbed.
void PaintRequested() {
  std::map<int, std::function<void()>> pending;
  pending.swap(repaints);
  for (auto& [handle, paint] : pending) paint();
}

}  // namespace web

// A repeated call does nothing until Finalize. With no images, icon stays null and size 0, and the
// page is started with a null icon.
void Initialize(const std::vector<std::pair<const unsigned char*, std::size_t>>& icon_pngs) {
  if (web::started) return;
  // The smallest image serves as the title bar's icon and the page's.
  const unsigned char* icon = nullptr;
  std::size_t icon_size = 0;
  for (const auto& [data, size] : icon_pngs) {
    // Smallest means fewest bytes of PNG data, not pixels; on a tie the earlier image stays. Sizes
    // 900, 300, 300 choose the second.
    if (!icon || size < icon_size) {
      icon = data;
      icon_size = size;
    }
  }
  web::JsStart(icon, static_cast<int>(icon_size));
  web::started = true;
}

bool Initialized() {
  return web::started;
}

// Waits for the page's input, one click or close at a time; what a handler changed shows when
// the loop waits again.
void RunLoop() {
  // The flag is read between events, so a handler that calls Terminate still finishes, and nothing
  // is painted after it.
  while (!web::terminating) {
    web::PaintRequested();
    const int event = web::JsNextEvent();
    // An event packs its kind in the low four bits and the handle above: 33 is kind 1 for handle
    // 2, and 35 is kind 3 with number 2.
    const int kind = event % 16;
    const int handle = event / 16;
    // For this kind the upper part is the number given to the page task, not an element's handle.
    if (kind == 3) {
      if (web::page_task) web::page_task(handle);
      continue;
    }
    auto& actions = kind == 1 ? web::clicks : web::close_requests;
    const auto action = actions.find(handle);
    // An event whose handle has no action, such as one forgotten since, is dropped.
    if (action != actions.end()) {
      const std::function<void()> run = action->second;  // the handler may forget itself
      run();
    }
  }
  // Cleared on the way out, so that a later RunLoop does not end at once.
  web::terminating = false;
}

void Terminate() {
  web::terminating = true;
}

// Lets Initialize start the page again; registered actions and the page task are kept.
void Finalize() {
  web::started = false;
}

// The page's module is the program; its title is the program's name.
std::string ExecutablePath() {
  return "/mcarea";
}

}  // namespace gui::ws
