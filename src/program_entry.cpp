/*
 * Initializes the application, creates its form in Form1 and runs it, then returns 0.
 */
#include "program_entry.h"

#include "gui/application.h"
#include "unit1.h"

int ProgramEntry() {
  gui::Application.Initialize();
  gui::Application.CreateForm<TForm1>(Form1);
  gui::Application.Run();
  return 0;
}
