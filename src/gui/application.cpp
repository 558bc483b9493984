/*
 * Takes the program from widget set start to exit and turns escaped errors into one modal dialog.
 * Initialize comes first, forms are added next, and Run blocks in the event loop, then releases
 * the forms before it finalizes the widget set. Errors in event handlers arrive at
 * HandleException, those that reach std::terminate at ReportUncaughtError. Both show the same
 * text, but after OK the first lets the program go on while the second still ends it.
 */
#include "gui/application.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "base/errors.h"
#include "gui/embedded_resources.h"
#include "gui/gui_errors.h"

namespace gui {

TApplication Application;

namespace {

// The message of an error in flight, as the dialog shows it before the full stop rule.
std::string ErrorMessage(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const base::Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Unknown error";
}

[[noreturn]] void EndAtOnce(int exit_code) {
  // _Exit runs no destructors or atexit handlers and need not flush streams, so buffered output is
  // written first.
  std::fflush(nullptr);
  std::_Exit(exit_code);
}

// An error that escaped the entry itself (the window could not be built, say): the same dialog,
// then the runtime's exit code for it, 217, after OK.
[[noreturn]] void ReportUncaughtError() {
  const std::string message = base::WithFullStop(ErrorMessage(std::current_exception()));
  if (!ws::Initialized()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    EndAtOnce(217);
  }
  const ws::DialogChoice choice = ws::ShowErrorBox(Application.Title(), ErrorDialogText(message));
  EndAtOnce(choice == ws::DialogChoice::Ok ? 217 : 0);
}

}  // namespace

std::string ErrorDialogText(const std::string& message) {
  return message + "\r\r" + "Press OK to ignore and risk data corruption.\r" +
         "Press Cancel to kill the program.";
}

void TApplication::Initialize() {
  std::vector<std::pair<const unsigned char*, std::size_t>> icon;
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    if (std::string_view(resource.name).starts_with("icons/")) {
      icon.emplace_back(resource.data, resource.size);
    }
  }
  ws::Initialize(icon);
  std::set_terminate(&ReportUncaughtError);
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
  // Only the first form gets this handler, so closing a later one leaves the loop running.
  if (forms_.empty()) form->OnClosed = [] { ws::Terminate(); };
  forms_.push_back(std::move(form));
}

void TApplication::Run() {
  if (!MainForm()) return;
  MainForm()->Show();
  ws::RunLoop();
  ReleaseForms();
  ws::Finalize();
}

// Pops from the back, so forms go in reverse order of creation and the main window goes last.
void TApplication::ReleaseForms() {
  while (!forms_.empty()) forms_.pop_back();
}

void TApplication::HandleException(TObject*) noexcept {
  const std::exception_ptr error = std::current_exception();
  if (reporting_) EndAtOnce(0);
  try {
    // Rethrown only to sort the error by type: EAbort ends the handler silently, while anything
    // else falls through to the dialog.
    if (error) std::rethrow_exception(error);
  } catch (const EAbort&) {
    return;
  } catch (...) {
  }
  reporting_ = true;
  ShowException(ErrorMessage(error));
  reporting_ = false;
}

void TApplication::ShowException(const std::string& message) {
  if (ending_) return;
  const std::string text = ErrorDialogText(base::WithFullStop(message));
  if (ws::ShowErrorBox(Title(), text) != ws::DialogChoice::Ok) {
    ending_ = true;
    EndAtOnce(0);
  }
}

std::string TApplication::Title() const {
  // stem() drops only the last extension: "app.v2.exe" gives "app.v2".
  return std::filesystem::path(ws::ExecutablePath()).stem().string();
}

}  // namespace gui
