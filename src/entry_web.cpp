// The browser's start of the program. An error that leaves the program entry does not reach the
// terminate handler there (the browser's runtime reports it on its own), so this start passes it
// on, and the application's handler shows it in the error dialog as everywhere else. The entry
// returns long after the browser started it (it waits for the user in between), so the end of
// the program is made explicit: the runtime ends and the page learns the exit status.
//
// The page may fix the seed of every run (its address's seed, checked by the page): it stands in
// for the tick count the window's runs read. The page is told how each run ended (the seed it
// read and the text of N), so that it can show how to repeat it and the lesson panel can ask
// about the same run.
#include <emscripten.h>

#include <cstdint>
#include <exception>

#include "gui/web/web_support.h"
#include "lesson/lesson_web.h"
#include "platform/tick_count.h"
#include "program_entry.h"
#include "unit1.h"

namespace {

// clang-format off
EM_JS(double, JsAddressSeed, (), {
  var seed = Module["mcareaSeed"];
  return typeof seed == "number" && seed >= 0 && seed <= 4294967295 ? Math.floor(seed) : -1;
});
EM_JS(void, JsRunEnded, (double seed, const char* text, int length), {
  if (typeof Module["onRunEnded"] == "function") {
    Module["onRunEnded"](seed < 0 ? null : seed, mcareaWidgets.utf8(text, length));
  }
});
// clang-format on

std::uint32_t PageTickCount() {
  const double seed = JsAddressSeed();
  return seed >= 0 ? static_cast<std::uint32_t>(seed) : platform::TickCount();
}

void TellThePage(const run::Outcome& outcome) {
  JsRunEnded(outcome.seed ? static_cast<double>(*outcome.seed) : -1.0, outcome.n_text.data(),
             static_cast<int>(outcome.n_text.size()));
}

}  // namespace

int main() {
  Form1TickCount.read_tick_count = PageTickCount;
  Form1RunEnded = TellThePage;
  // The lesson panel beside the window asks the study through the window's event loop.
  gui::ws::web::OnPageTask(lesson::AnswerPageQuestion);
  int status = 0;
  try {
    status = ProgramEntry();
  } catch (...) {
    std::terminate();
  }
  emscripten_force_exit(status);
  return status;
}
