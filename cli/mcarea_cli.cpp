// The batch front end: one estimation run exactly as the window performs it, with the text of N
// from the command line and S on standard output.
#include <chrono>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "cli/batch_window.h"
#include "cli/cli_options.h"
#include "cli/hit_colours.h"
#include "cli/json_report.h"
#include "cli/output.h"
#include "cli/picture_file.h"
#include "cli/run_report.h"
#include "cli/study_run.h"
#include "cli/trace.h"
#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"
#include "picture/image_picture.h"
#include "platform/command_line.h"
#include "platform/locale_separator.h"
#include "platform/system_random.h"
#include "run/estimation_run.h"
#include "texts/number_texts.h"

namespace {

// One invocation: what it writes goes through out; gives the exit status.
int Main(const std::vector<std::string>& args, cli::Output& out) {
  const cli::ParsedCommandLine parsed = cli::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    out.Error(parsed.error);
    out.Error(cli::kUsage);
    return 2;
  }
  const cli::CliOptions& options = parsed.options;
  if (options.help) {
    out.Out(std::string(cli::kUsage) + "\n\n" + cli::kHelp);
    return 0;
  }
  if (options.version) {
    out.Out(std::string(cli::kVersion) + "\n");
    return 0;
  }

  texts::SetDecimalSeparator(options.separator ? *options.separator
                                               : platform::LocaleDecimalSeparator());
  if (options.threads) estimation::SetEngineThreads(*options.threads);
  // Without --seed the run draws its seed from the system's random source, not the tick count
  // as the window does: scripts start many runs in the same millisecond.
  const std::optional<std::uint32_t> seed =
      options.seed ? options.seed : platform::SystemRandomWord();
  if (!seed) {
    out.Error("no seed: the system's random source failed");
    return 1;
  }
  estimation::SetTickCountSource([seed = *seed] { return seed; });
  const cli::StudyOptions& study = options.study;
  if (study.repeat) return cli::RunRepeated(options, out);

  std::int32_t N = 0, M = 0, I = 0;
  double X = 0, Y = 0;
  estimation::RunVariables v{N, M, I, X, Y};
  cli::BatchWindow window(options.n_text);
  run::RunRecord record;
  std::optional<cli::RunError> failure;
  const auto start = std::chrono::steady_clock::now();
  try {
    const bool traced = study.trace || study.plot;
    run::EstimationRun(window, v, record,
                       traced ? std::span(cli::TraceRequest()) : std::span<const std::int64_t>());
  } catch (const base::Exception& e) {
    failure = cli::RunError{e.ClassName(), base::WithFullStop(e.Message())};
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  cli::RunReport report = cli::MakeReport(record, elapsed.count(), failure);
  if (failure) out.Error(failure->message);

  // The picture is written also after a failed run; a failure to write it is reported beside the
  // run's own, never in its place.
  if (options.picture && window.Bitmap()) {
    const std::string problem =
        study.hits_in_colour
            ? cli::WritePicture(cli::ColourHits(*window.Bitmap()), *options.picture)
            : cli::WritePicture(*window.Bitmap(), *options.picture);
    if (!problem.empty()) {
      report.picture_error =
          cli::RunError{"PictureWriteError", "cannot write " + *options.picture + ": " + problem};
      out.Error(report.picture_error->message);
    }
  }
  if (!failure) {
    const std::string problem = cli::WriteStudyFiles(study, record);
    if (!problem.empty()) {
      report.study_error = cli::RunError{"StudyWriteError", problem};
      out.Error(problem);
    }
  }
  if (study.trace == "-") out.Out(cli::TraceOnStandardOutput(record, options.json));
  const int status = failure || report.picture_error || report.study_error ? 1 : 0;
  if (options.json) {
    out.Out(cli::ReportJson(report) + "\n");
    return status;
  }
  if (status != 0 || study.trace == "-") return status;
  std::string text = *record.s_text + "\n";
  if (options.stats) {
    std::ostringstream stats;
    stats << "N: " << *record.n << "\n"
          << "M: " << record.m << "\n"
          << "seed: " << (record.seed ? std::to_string(*record.seed) : "none") << "\n"
          << "standard error: " << cli::StandardErrorText(record.m, *record.n) << "\n"
          << cli::StudyStatsLines(record) << "time: " << elapsed.count() << " s\n";
    text += stats.str();
  }
  out.Out(text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  cli::PrepareStandardStreams();
  cli::Output out;
  int status = 1;
  try {
    status = Main(platform::CommandLineArguments(argc, argv), out);
  } catch (const std::bad_alloc&) {
    out.Error("out of memory");
    status = 1;
  }
  return out.Finish(status);
}
