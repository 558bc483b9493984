// The program entry: the window is built from its stored definition and runs until closed.
#include "gui/application.h"
#include "platform/locale_separator.h"
#include "texts/number_texts.h"
#include "unit1.h"

int main() {
  // The locale's decimal separator is read once, before anything else, as the runtime does at
  // start-up; the text of S uses it from then on.
  texts::SetDecimalSeparator(platform::LocaleDecimalSeparator());
  gui::Application.Initialize();
  gui::Application.CreateForm<TForm1>(Form1);
  gui::Application.Run();
}
