// The program entry: the window is built from its stored definition and runs until closed.
#include "gui/application.h"
#include "unit1.h"

int main() {
  gui::Application.Initialize();
  gui::Application.CreateForm<TForm1>(Form1);
  gui::Application.Run();
  return 0;
}
