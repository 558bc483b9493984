#include "unit1.h"

#include <cstdint>

#include "base/errors.h"

TForm1* Form1 = nullptr;
run::TickCountSeed Form1TickCount;
std::function<void(const run::Outcome&)> Form1RunEnded;

// The run's state lives in the module, not in the window, for the life of the program.
std::int32_t N = 0;
std::int32_t M = 0;
std::int32_t I = 0;
double X = 0;
double Y = 0;

void TForm1::Publish(gui::Published& published) {
  published.Field("Button1", Button1);
  published.Field("Edit1", Edit1);
  published.Field("Image1", Image1);
  published.Field("Label1", Label1);
  published.Field("Label2", Label2);
  published.Field("Label3", Label3);
  published.Method("Button1Click", [this](gui::TObject* sender) { Button1Click(sender); });
}

// It changes the window, through its controls.
// NOLINTNEXTLINE(readability-make-member-function-const)
void TForm1::Button1Click(gui::TObject*) {
  run::Request request;
  request.canvas = &Image1->Canvas();
  request.n = Edit1->Text();
  request.seed = Form1TickCount;
  request.variables = {N, M, I, X, Y};
  const run::Outcome outcome = run::EstimationRun(request);
  N = outcome.variables.N;
  M = outcome.variables.M;
  I = outcome.variables.I;
  X = outcome.variables.X;
  Y = outcome.variables.Y;
  if (Form1RunEnded) Form1RunEnded(outcome);
  if (!outcome.status) base::Raise(outcome.status.Failure());
  Label3->SetCaption(*outcome.s_text);
}
