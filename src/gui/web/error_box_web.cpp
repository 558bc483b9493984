// The web widget set's error box: a modal box in the page that the program waits on.
#include <emscripten.h>

#include "gui/web/web_support.h"
#include "gui/widget_set.h"

namespace gui::ws {
namespace {

// clang-format off
EM_ASYNC_JS(int, JsErrorBox, (const char* caption, const char* text), {
  return await mcareaWidgets.errorBox(UTF8ToString(caption), UTF8ToString(text));
});
// clang-format on

}  // namespace

DialogChoice ShowErrorBox(const std::string& caption, const std::string& text) {
  // The window behind the box shows what the interrupted run left.
  web::PaintRequested();
  return JsErrorBox(caption.c_str(), text.c_str()) == 1 ? DialogChoice::Ok : DialogChoice::Cancel;
}

}  // namespace gui::ws
