#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/forms.h"

namespace gui {

// The application object: starts the widget set, creates and owns the windows, runs the event
// loop and reports every error that escapes an event handler in its modal error dialog.
class TApplication {
 public:
  // Starts the widget set, loads the application icon and from now on shows uncaught errors in
  // the error dialog.
  void Initialize();

  // Stores the new window in `reference` at once, then fills it from its stored definition; the
  // first window created is the main window. On an error `reference` is null again.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    try {
      form->Construct();
    } catch (...) {
      reference = nullptr;
      throw;
    }
    AddForm(std::move(form));
  }

  // Shows the main window and runs the event loop until it is closed; then the windows go.
  void Run();

  // Reports the error being handled (call it in a catch block). A second error while one is
  // being reported ends the program with exit code 0.
  void HandleException(TObject* sender) noexcept;
  // The error dialog: returns only when the user chose OK; any other answer ends the program
  // at once with exit code 0.
  void ShowException(const std::string& message);

  // The executable's file name without directory and extension.
  std::string Title() const;
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  // Destroys every window (the end of Run; a test's end).
  void ReleaseForms();

 private:
  void AddForm(std::unique_ptr<TForm> form);

  std::vector<std::unique_ptr<TForm>> forms_;
  bool reporting_ = false;
  bool ending_ = false;
};

extern TApplication Application;

// The error dialog's text for a message: the message with its full stop, an empty line and the
// two instructions, the lines separated by carriage returns alone.
std::string ErrorDialogText(const std::string& message);

}  // namespace gui
