// The web widget set's error box: a modal box in the page that the program waits on.
#include <emscripten.h>

#include "gui/web/web_support.h"
#include "gui/widget_set.h"

namespace gui::ws {
namespace {

// clang-format off
EM_ASYNC_JS(int, JsErrorBox, (const char* caption, int caption_length, const char* text,
                              int text_length), {
  return await mcareaWidgets.errorBox(mcareaWidgets.utf8(caption, caption_length),
                                      mcareaWidgets.utf8(text, text_length));
});
// clang-format on

}  // namespace

DialogChoice ShowErrorBox(const std::string& caption, const std::string& text) {
  // The window behind the box shows what the interrupted run left.
  web::PaintRequested();
  // With their lengths, so that a NUL in the message (from the text of N) is shown too.
  const int choice = JsErrorBox(caption.data(), static_cast<int>(caption.size()), text.data(),
                                static_cast<int>(text.size()));
  return choice == 1 ? DialogChoice::Ok : DialogChoice::Cancel;
}

}  // namespace gui::ws
