// The Qt widget set: the toolkit's start and end, the event loop and the executable's path.
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "gui/qt/scale_factors_qt.h"
#include "gui/widget_set.h"

namespace gui::ws {
namespace {

// QApplication keeps references to its argument count and vector for its whole life. The
// program takes no command line, so it gets only its own name.
int argument_count = 1;
std::string program_name;
char* arguments[2] = {nullptr, nullptr};
std::unique_ptr<QApplication> toolkit;

// The face every control uses, sized in pixels so that it does not follow the screen's dpi: a
// 16-character S from Label3's left edge fits inside the client area.
constexpr const char* kFontFamily = "Liberation Sans";
constexpr int kFontPixels = 12;

// Until the toolkit has started, its complaints are kept: if it cannot start, the first one
// names the cause and is the one line the user gets. Once it runs, what it says (a session
// without a runtime directory, a desktop's platform that is not installed and so on, warnings
// and "critical" alike) is about its own setting, not about the window, which works on, and
// stays off standard error; only a fatal error, which ends the program, goes out. With
// QT_LOGGING_RULES set, someone asked for the toolkit's messages: all go out.
bool starting = false;
bool all_messages = false;
std::vector<std::pair<QtMsgType, QString>> kept;
QtMessageHandler toolkit_handler = nullptr;

[[noreturn]] void EndWithoutDisplay(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_name.c_str(), what.c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string message = text.toStdString();
  if (starting) {
    if (type == QtFatalMsg) {
      // The first complaint, not a debugging note that logging rules may have let through.
      QString cause = text;
      const auto complaint = std::find_if(kept.begin(), kept.end(), [](const auto& message) {
        return message.first == QtWarningMsg || message.first == QtCriticalMsg;
      });
      if (complaint != kept.end()) cause = complaint->second;
      cause = cause.trimmed();
      const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
      if ((platform.isEmpty() || platform.startsWith(QLatin1String("xcb"))) &&
          qEnvironmentVariableIsEmpty("DISPLAY")) {
        cause += QLatin1String(" (DISPLAY is not set)");
      }
      EndWithoutDisplay("cannot show the window: " + cause.toStdString());
    }
    kept.emplace_back(type, text);
    return;
  }
  // The connection to the display is gone: the toolkit would call exit() from inside its event
  // loop next, with the windows still in use. End here instead, before anything is destroyed.
  if (message.find("connection broke") != std::string::npos) {
    EndWithoutDisplay("the display went away: " + message);
  }
  if (toolkit_handler && (type == QtFatalMsg || all_messages)) toolkit_handler(type, context, text);
}

// Any other exit() while the toolkit is up comes from inside it, with its event loop still on
// the stack: the objects with static storage must not be destroyed under it.
void EndBeforeStaticDestruction() {
  if (toolkit) EndWithoutDisplay("the display went away: the toolkit ended the program");
}

}  // namespace

std::string ExecutablePath() {
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return {};
  // The link's target carries this mark once the file has been replaced or removed.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

void Initialize(const std::vector<std::pair<const unsigned char*, std::size_t>>& icon_pngs) {
  if (toolkit) return;
  program_name = std::filesystem::path(ExecutablePath()).filename().string();
  if (program_name.empty()) program_name = "mcarea";
  arguments[0] = program_name.data();
  // Whole scale factors only: at 1.5 the 200 x 200 picture would double some rows and not
  // others. At factor k every pixel is a k x k block, whether the factor comes from the screen's
  // dpi or from the environment.
  KeepScaleFactorsWhole();
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
  // And the part of the screen's factor that rounding dropped must not come back through the
  // logical dpi (fonts, frames, margins): at factor k the window is the 96 dpi window k times.
  QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
  // Docks and task bars match the window to the menu entry and its icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.mcarea.mcarea"));
  all_messages = !qEnvironmentVariableIsEmpty("QT_LOGGING_RULES");
  toolkit_handler = qInstallMessageHandler(OnToolkitMessage);
  starting = true;
  toolkit = std::make_unique<QApplication>(argument_count, arguments);
  starting = false;
  for (const auto& [type, text] : kept) OnToolkitMessage(type, QMessageLogContext(), text);
  kept.clear();
  std::atexit(EndBeforeStaticDestruction);
  // Only closing the main window ends the loop, not the last dialog going away.
  QApplication::setQuitOnLastWindowClosed(false);

  QFont font(QString::fromLatin1(kFontFamily));
  font.setPixelSize(kFontPixels);
  QApplication::setFont(font);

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
