// The Qt widget set: the toolkit's start and end, the event loop and the executable's path.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <filesystem>
#include <memory>
#include <system_error>

#include "gui/widget_set.h"

namespace gui::ws {
namespace {

// QApplication keeps references to its argument count and vector for its whole life. The
// program takes no command line, so it gets only its own name.
int argument_count = 1;
std::string program_name;
char* arguments[2] = {nullptr, nullptr};
std::unique_ptr<QApplication> toolkit;

}  // namespace

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

void Initialize(const std::vector<std::pair<const unsigned char*, std::size_t>>& icon_pngs) {
  if (toolkit) return;
  program_name = std::filesystem::path(ExecutablePath()).filename().string();
  if (program_name.empty()) program_name = "mcarea";
  arguments[0] = program_name.data();
  toolkit = std::make_unique<QApplication>(argument_count, arguments);
  // Only closing the main window ends the loop, not the last dialog going away.
  QApplication::setQuitOnLastWindowClosed(false);

  QIcon icon;
  for (const auto& [data, size] : icon_pngs) {
    QPixmap image;
    if (image.loadFromData(data, static_cast<uint>(size), "PNG")) icon.addPixmap(image);
  }
  QApplication::setWindowIcon(icon);
}

bool Initialized() {
  return toolkit != nullptr;
}

void RunLoop() {
  QApplication::exec();
}

void Terminate() {
  QCoreApplication::exit(0);
}

void Finalize() {
  toolkit.reset();
}

}  // namespace gui::ws
