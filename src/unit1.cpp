#include "unit1.h"

#include <cstdint>

#include "run/estimation_run.h"

TForm1* Form1 = nullptr;

// The run's state lives in the module, not in the window, for the life of the program.
std::int32_t N = 0;
std::int32_t M = 0;
std::int32_t I = 0;
double X = 0;
double Y = 0;

namespace {

// What a run touches of the window.
class Form1RunWindow : public run::RunWindow {
 public:
  explicit Form1RunWindow(TForm1& form) : form_(form) {}
  picture::DrawingSurface& Canvas() override { return form_.Image1->Canvas(); }
  std::string EditText() override { return form_.Edit1->Text(); }
  void SetResultText(const std::string& text) override { form_.Label3->SetCaption(text); }

 private:
  TForm1& form_;
};

}  // namespace

void TForm1::Publish(gui::Published& published) {
  published.Field("Button1", Button1);
  published.Field("Edit1", Edit1);
  published.Field("Image1", Image1);
  published.Field("Label1", Label1);
  published.Field("Label2", Label2);
  published.Field("Label3", Label3);
  published.Method("Button1Click", [this](gui::TObject* sender) { Button1Click(sender); });
}

void TForm1::Button1Click(gui::TObject*) {
  Form1RunWindow window(*this);
  estimation::RunVariables variables{N, M, I, X, Y};
  run::EstimationRun(window, variables);
}
