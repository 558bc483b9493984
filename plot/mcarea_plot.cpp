// mcarea-plot: draws a run's convergence from its trace, or the histogram of repeated runs'
// estimates, into an SVG or PNG file, on Qt's offscreen platform (no display needed).
#include <QtWidgets/QApplication>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/common/escape.h"
#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/standard_output.h"
#include "plot/charts.h"
#include "plot/headroom.h"
#include "plot/input_file.h"
#include "plot/plot_data.h"
#include "plot/plot_options.h"
#include "plot/render.h"

namespace {

// What the toolkit takes for its start and a plot's layout, measured with some to spare.
constexpr std::size_t kToolkitHeadroom = std::size_t{16} << 20;

// One line on standard error, its controls escaped (a newline in a file's name, say) as
// mcarea-cli escapes them.
void Say(std::string_view message) {
  platform::WriteStandardError("mcarea-plot: " + cli::TerminalText(message) + "\n");
}

int Fail(const std::string& message) {
  Say(message);
  return 1;
}

// Text for standard output, written whole or reported with the reason it was lost.
int Print(const std::string& text) {
  platform::StandardOutput out;
  out.Write(text);
  const base::Status closed = out.Close();
  return closed ? 0 : Fail("write error: " + closed.Failure().message);
}

// Qt's messages: its fatal ones end the program with exit status 1 instead of an abort, a
// drawing thread that cannot start (a memory limit) ends it before the drawing waits for ever,
// and its notes about the environment (a missing runtime directory, say) are no concern of a
// plot.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
    std::fputs("mcarea-plot: out of memory: a drawing thread could not start\n", stderr);
    std::_Exit(1);
  }
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "mcarea-plot: %s\n", message.toLocal8Bit().constData());
  }
  if (type == QtFatalMsg) std::_Exit(1);
}

int Run(const plot::Options& options) {
  // Read line by line: a long series of estimates is never held whole.
  plot::FileLines lines(options.input);
  const auto unreadable = [&] {
    const base::Error& why = lines.Status().Failure();
    if (why.class_name == plot::kInputError) return Fail(options.input + ": " + why.message);
    return Fail("cannot read " + options.input + ": " + why.message);
  };
  base::Result<std::vector<plot::TracePoint>> trace = std::vector<plot::TracePoint>{};
  base::Result<plot::Estimates> estimates = plot::Estimates{};
  if (options.histogram) {
    estimates = plot::ReadEstimates(lines);
    if (!lines.Status()) return unreadable();
    if (!estimates) return Fail(options.input + ": " + estimates.Failure().message);
    if (options.points && estimates->points && *estimates->points != *options.points) {
      return Fail(options.input + ": its runs have N = " + std::to_string(*estimates->points) +
                  ", not the " + std::to_string(*options.points) + " of --points");
    }
  } else {
    trace = plot::ReadTrace(lines);
    if (!lines.Status()) return unreadable();
    if (!trace) return Fail(options.input + ": " + trace.Failure().message);
  }

  // The toolkit does not check every allocation of its start and its layouts: short of memory
  // there, it would crash. What it needs, and the picture, must be there before it starts.
  const QSize size = options.Size();
  const auto scale = static_cast<std::size_t>(options.Scale());
  const std::size_t picture =
      options.png ? static_cast<std::size_t>(size.width()) * size.height() * scale * scale * 3 : 0;
  if (!plot::HasHeadroom(kToolkitHeadroom + 2 * picture)) return Fail("out of memory");

  // Plots are drawn the same everywhere, with or without a display; without the GLib event
  // loop, which each drawing thread would set up and which cannot bear a failed allocation.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_NO_GLIB", "1");
  qInstallMessageHandler(QtMessage);
  int qt_argc = 1;
  char name[] = "mcarea-plot";
  char* qt_argv[] = {name, nullptr};
  QApplication app(qt_argc, qt_argv);

  plot::Figure figure;
  if (options.histogram) {
    plot::Estimates values = std::move(estimates).Value();
    if (options.points) values.points = options.points;
    figure =
        plot::HistogramFigure(values, options.title.value_or("Estimates of repeated runs"), size);
  } else {
    figure = plot::ConvergenceFigure(*trace, options.title.value_or("Convergence of the estimate"),
                                     size);
  }
  const base::Result<QByteArray> data =
      options.png ? plot::RenderPng(figure, options.Scale()) : plot::RenderSvg(figure);
  if (!data) return Fail("cannot write " + options.output + ": " + data.Failure().message);
  const base::Status written = platform::WriteFileAtomically(
      options.output, std::string_view(data->constData(), static_cast<std::size_t>(data->size())));
  if (!written) return Fail("cannot write " + options.output + ": " + written.Failure().message);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareStandardStreams();
  // A file size limit fails the write with its reason instead of ending the program midway.
  std::signal(SIGXFSZ, SIG_IGN);
  plot::KeepThreadsSmall();
  try {
    const base::Result<plot::Options> options =
        plot::ParseOptions(platform::CommandLineArguments(argc, argv));
    if (!options) {
      Say(options.Failure().message);
      Say(plot::Usage());
      return 2;
    }
    if (options->help) return Print(plot::Usage() + "\n\n" + plot::Help());
    if (options->version) return Print(std::string(plot::kVersion) + "\n");
    return Run(*options);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& e) {
    return Fail(e.what());
  } catch (...) {
    return Fail("an unknown error stopped the plot");
  }
}
