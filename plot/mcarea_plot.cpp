// mcarea-plot: draws a run's convergence from its trace, or the histogram of repeated runs'
// estimates, into an SVG or PNG file, on Qt's offscreen platform (no display needed).
#include <QtCharts/QChart>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plot/charts.h"
#include "plot/plot_data.h"

namespace {

constexpr const char* kUsage =
    "usage: mcarea-plot [--histogram] [--title TEXT] INPUT OUTPUT\n"
    "  INPUT   a trace of mcarea-cli --trace (.csv or .jsonl), or with --histogram the\n"
    "          estimates of mcarea-cli --repeat (one per line, or its --json lines);\n"
    "          - for standard input\n"
    "  OUTPUT  the plot, .svg or .png\n";

int Fail(const std::string& message) {
  std::cerr << "mcarea-plot: " << message << "\n";
  return 1;
}

bool ReadAll(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool HasPlotExtension(const std::string& path) {
  const auto ends = [&](const char* ext) {
    const std::string e(ext);
    if (path.size() <= e.size()) return false;
    std::string tail = path.substr(path.size() - e.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == e;
  };
  return ends(".svg") || ends(".png");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool histogram = false;
  std::string title;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--histogram") {
      histogram = true;
    } else if (args[i] == "--title" && i + 1 < args.size()) {
      title = args[++i];
    } else if (args[i] == "-h" || args[i] == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      std::cerr << "mcarea-plot: unknown option " << args[i] << "\n" << kUsage;
      return 2;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2 || !HasPlotExtension(files[1])) {
    std::cerr << kUsage;
    return 2;
  }
  std::string text;
  if (!ReadAll(files[0], text)) return Fail("cannot read " + files[0]);

  // Plots are drawn the same everywhere, with or without a display; Qt's notes about the
  // environment (a missing runtime directory, say) are no concern of a plot.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
      std::cerr << "mcarea-plot: " << message.toStdString() << "\n";
    }
  });
  int qt_argc = 1;
  char name[] = "mcarea-plot";
  char* qt_argv[] = {name, nullptr};
  QApplication app(qt_argc, qt_argv);

  std::unique_ptr<QChart> chart;
  if (histogram) {
    const auto estimates = plot::ReadEstimates(text);
    if (!estimates) return Fail(files[0] + ": " + estimates.Failure().message);
    chart = plot::HistogramChart(*estimates, title.empty() ? "Estimates of repeated runs" : title);
  } else {
    const auto trace = plot::ReadTrace(text);
    if (!trace) return Fail(files[0] + ": " + trace.Failure().message);
    chart = plot::ConvergenceChart(*trace, title.empty() ? "Convergence of the estimate" : title);
  }
  const base::Status saved = plot::SaveChart(*chart, files[1]);
  if (!saved) return Fail(saved.Failure().message);
  return 0;
}
