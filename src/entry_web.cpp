// The browser's start of the program. An error that leaves the program entry does not reach the
// terminate handler there (the browser's runtime reports it on its own), so this start passes it
// on, and the application's handler shows it in the error dialog as everywhere else. The entry
// returns long after the browser started it (it waits for the user in between), so the end of
// the program is made explicit: the runtime ends and the page learns the exit status.
#include <emscripten.h>

#include <exception>

#include "gui/web/web_support.h"
#include "lesson/lesson_web.h"
#include "program_entry.h"

int main() {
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
