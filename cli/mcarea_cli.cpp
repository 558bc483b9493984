// The batch front end: one estimation run exactly as the window performs it, with the text of N
// from the command line and S on standard output. It reads the command line, hands the request
// to the study layer and renders the one result it gets back.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/cli_options.h"
#include "cli/common/option_table.h"
#include "cli/json_report.h"
#include "cli/output.h"
#include "cli/picture_file.h"
#include "cli/picture_scale.h"
#include "cli/progress_bar.h"
#include "cli/render.h"
#include "cli/trace.h"
#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/locale_separator.h"
#include "platform/plotter.h"
#include "platform/standard_output.h"
#include "study/study.h"

namespace {

int TraceDensity(const cli::StudyOptions& study) {
  return study.trace_density.value_or(study::kCoarseCheckpoints);
}

// The decimal separator of S, and so of every figure --stats prints.
std::string Separator(const cli::CliOptions& options) {
  return options.separator ? *options.separator : platform::LocaleDecimalSeparator();
}

study::Request RequestFor(const cli::CliOptions& options) {
  study::Request request;
  request.n_text = options.n_text;
  // Without --seed the study draws the seed from the system's random source, not the tick
  // count as the window does: scripts start many runs in the same millisecond.
  request.seed = options.seed;
  request.threads = options.threads.value_or(0);
  request.separator = Separator(options);
  const cli::StudyOptions& study = options.study;
  // A plot wants a smooth curve; the trace file keeps its rows unless asked for more. The dense
  // series holds the coarse one, so one series serves both.
  if (study.trace || study.plot) {
    request.checkpoints =
        study::CheckpointSeries(std::numeric_limits<std::int32_t>::max(),
                                study.plot ? study::kDenseCheckpoints : TraceDensity(study));
  }
  request.repeats = study.repeat.value_or(0);
  request.hits_in_colour = study.hits_in_colour;
  return request;
}

// How long the plotter may take: MCAREA_PLOT_SECONDS (1 ... 86400) when set to such a number,
// else the plotter's own limit of 60 s.
std::chrono::milliseconds PlotterLimit() {
  const char* text = std::getenv("MCAREA_PLOT_SECONDS");
  if (text == nullptr) return platform::kPlotterLimit;
  const base::Result<std::uint64_t> seconds = options::ReadDecimal(text, 1, 86400);
  return seconds ? std::chrono::seconds(*seconds) : platform::kPlotterLimit;
}

base::Error StudyWriteError(std::string message) {
  return {study::kStudyWriteError, std::move(message)};
}

// A failure of one of the study's files, said with what could not be done ("cannot write F").
base::Status StudyFile(const base::Status& done, const std::string& what) {
  if (done) return {};
  return StudyWriteError(what + ": " + done.Failure().message);
}

// The trace file and the plot a single run was asked for; the first failure, if any. The plotter
// is given its files after "--", so that a name that begins with "-" is a file to it too.
base::Status WriteStudyFiles(const cli::StudyOptions& study, const study::SingleResult& result) {
  const std::vector<study::Checkpoint>& checkpoints = result.run.checkpoints;
  if (study.trace && *study.trace != "-") {
    MCAREA_TRY(
        StudyFile(platform::WriteFileAtomically(
                      *study.trace, cli::TraceText(cli::TraceRows(checkpoints, TraceDensity(study)),
                                                   *cli::TraceFormatForFile(*study.trace))),
                  "cannot write " + *study.trace));
  }
  if (study.plot && checkpoints.empty()) {
    return StudyWriteError("cannot plot " + *study.plot + ": the run has no points");
  }
  if (study.plot) {
    MCAREA_TRY(StudyFile(
        platform::RunPlotter({"--title", cli::PlotTitle(result.run), "--", "-", *study.plot},
                             cli::TraceText(checkpoints, cli::TraceFormat::kCsv), PlotterLimit()),
        "cannot plot " + *study.plot));
  }
  return {};
}

// The histogram of a series' estimates, when one was asked for; its failure, if any.
base::Status PlotSeries(const cli::StudyOptions& study, const study::SeriesResult& result) {
  if (!study.plot) return {};
  if (!result.summary) {
    return StudyWriteError("cannot plot " + *study.plot + ": the runs have no points");
  }
  return StudyFile(
      platform::RunPlotter(
          {"--histogram", "--points", std::to_string(result.first.n.value_or(1)), "--title",
           cli::PlotTitle(result.first, result.runs), "--", "-", *study.plot},
          cli::EstimatesText(result), PlotterLimit()),
      "cannot plot " + *study.plot);
}

int SingleRun(const cli::CliOptions& options, cli::Output& out) {
  cli::ProgressBar bar(options.Progress());
  study::Request request = RequestFor(options);
  request.progress = &bar.Progress();
  const base::Result<study::SingleResult> made = study::RunStudy(request);
  bar.Stop();
  if (!made) {
    out.Error(made.Failure().message);
    return 1;
  }
  const study::SingleResult& result = made.Value();
  const study::Run& run = result.run;
  const cli::StudyOptions& study = options.study;
  if (!run.status) out.Error(run.status.Failure().message);

  // The picture is written also after a failed run; a failure to write it is reported beside the
  // run's own, never in its place.
  base::Status picture_written;
  if (options.picture && run.picture) {
    const int scale = options.picture_scale.value_or(1);
    const auto write = [&](const picture::TBitmap& bitmap) {
      return scale > 1 ? cli::WritePicture(cli::ScalePicture(bitmap, scale), *options.picture)
                       : cli::WritePicture(bitmap, *options.picture);
    };
    const base::Status written = study.hits_in_colour && result.colour_picture
                                     ? write(*result.colour_picture)
                                     : write(*run.picture);
    if (!written) {
      picture_written =
          base::Error{study::kPictureWriteError,
                      "cannot write " + *options.picture + ": " + written.Failure().message};
      out.Error(picture_written.Failure().message);
    }
  }
  base::Status study_written;
  if (run.status) {
    study_written = WriteStudyFiles(study, result);
    if (!study_written) out.Error(study_written.Failure().message);
  }
  if (study.trace == "-") {
    out.Out(cli::TraceText(cli::TraceRows(run.checkpoints, TraceDensity(study)),
                           options.json ? cli::TraceFormat::kJsonLines : cli::TraceFormat::kCsv));
  }
  const int status = run.status && picture_written && study_written ? 0 : 1;
  if (options.json) {
    out.Out(cli::ReportJson(run, picture_written, study_written) + "\n");
    return status;
  }
  if (status != 0 || study.trace == "-") return status;
  out.Out(cli::RunText(run, options.stats, Separator(options)));
  return 0;
}

// mcarea-cli --repeat: each run's line is written as the runs complete, in seed order.
int Series(const cli::CliOptions& options, cli::Output& out) {
  cli::ProgressBar bar(options.Progress());
  study::Request request = RequestFor(options);
  request.progress = &bar.Progress();
  // The lines are made on the workers; only their writing goes in seed order. A run's cells are
  // counted only for the JSON lines that show them.
  request.repeat_cells = options.json;
  study::RepeatWriter writer;
  writer.render = [&](const study::Run& run, std::string& text) {
    text += cli::RepeatLine(run, options.json);
  };
  writer.write = [&](std::string_view text) { bar.WriteAbove([&] { out.Out(text); }); };
  writer.figures = options.json;
  const base::Result<study::SeriesResult> made = study::RunSeries(request, writer);
  bar.Stop();
  if (!made) {
    out.Error(made.Failure().message);
    return 1;
  }
  const study::SeriesResult& result = made.Value();
  if (!result.first.status) {
    out.Error(result.first.status.Failure().message);
    if (options.json) out.Out(cli::ReportJson(result.first) + "\n");
    return 1;
  }
  // The plot comes first, so that the summary can say whether it was made.
  const base::Status plotted = PlotSeries(options.study, result);
  if (!plotted) out.Error(plotted.Failure().message);
  out.Out(cli::SeriesSummaryText(result, options.json, options.stats, plotted, Separator(options)));
  return plotted ? 0 : 1;
}

// One invocation: what it writes goes through out; gives the exit status.
int Main(const std::vector<std::string>& args, cli::Output& out) {
  const base::Result<cli::CliOptions> parsed = cli::ParseCommandLine(args);
  if (!parsed) {
    out.Error(parsed.Failure().message);
    out.Error(cli::Usage());
    return 2;
  }
  const cli::CliOptions& options = parsed.Value();
  if (options.help) {
    out.Out(cli::Usage() + "\n\n" + cli::Help());
    return 0;
  }
  if (options.version) {
    out.Out(std::string(cli::kVersion) + "\n");
    return 0;
  }
  // A build without the plotting program refuses a plot before the run, not after it.
  if (options.study.plot) {
    const base::Status can_plot = platform::CheckPlotter();
    if (!can_plot) {
      out.Error("cannot plot " + *options.study.plot + ": " + can_plot.Failure().message);
      return 1;
    }
  }
  // JSON and a trace on standard output are data, written as the files are; S and the other
  // texts for people keep the system's line ends.
  if (options.json || options.study.trace == "-") platform::WriteStandardOutputAsData();
  return options.study.repeat ? Series(options, out) : SingleRun(options, out);
}

}  // namespace

int main(int argc, char** argv) try {
  platform::PrepareStandardStreams();
  cli::Output out;
  int status = 1;
  try {
    status = Main(platform::CommandLineArguments(argc, argv), out);
  } catch (const std::bad_alloc&) {
    out.Error("out of memory");
    status = 1;
  }
  return out.Finish(status);
} catch (...) {
  return 1;  // not even the message could be made
}
