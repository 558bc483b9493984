#pragma once

#include <functional>

#include "gui/forms.h"
#include "run/run.h"

// The main window: its six controls, bound by name from the stored definition, and the handler
// of Button1, bound by the definition's event name "Button1Click".
class TForm1 : public gui::TForm {
 public:
  const char* ClassName() const override { return "TForm1"; }
  void Publish(gui::Published& published) override;

  gui::TButton* Button1 = nullptr;
  gui::TEdit* Edit1 = nullptr;
  gui::TImage* Image1 = nullptr;
  gui::TLabel* Label1 = nullptr;
  gui::TLabel* Label2 = nullptr;
  gui::TLabel* Label3 = nullptr;

  // One estimation run: reads N from Edit1, draws on Image1, shows S in Label3. Catches no
  // error; the click delivery reports it.
  void Button1Click(gui::TObject* Sender);
};

extern TForm1* Form1;

// Where the window's runs take their tick count (the system's clock, unless the program's start
// hands another source, as the page does with its address's seed), and who is told how each run
// ended, before its error goes on (the page shows the seed each run read).
extern run::TickCountSeed Form1TickCount;
extern std::function<void(const run::Outcome&)> Form1RunEnded;
