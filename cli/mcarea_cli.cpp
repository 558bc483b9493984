// The batch front end: one estimation run exactly as the window performs it, with the text of N
// from the command line and S on standard output.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "cli/cli_options.h"
#include "cli/json_report.h"
#include "cli/picture_file.h"
#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"
#include "picture/image_picture.h"
#include "platform/locale_separator.h"
#include "platform/tick_count.h"
#include "run/estimation_run.h"
#include "texts/number_texts.h"

namespace {

// The window's side of the run, without a window: the same picture control state, the typed
// text and the caption.
class BatchWindow : public run::RunWindow {
 public:
  explicit BatchWindow(std::string n_text) : n_text_(std::move(n_text)) {}
  picture::DrawingSurface& Canvas() override { return picture_.Canvas(); }
  std::string EditText() override { return n_text_; }
  void SetResultText(const std::string& text) override { caption_ = text; }

  const picture::TBitmap* Bitmap() const { return picture_.Bitmap(); }
  const std::string& Caption() const { return caption_; }

 private:
  picture::ImagePicture picture_{200, 200};
  std::string n_text_;
  std::string caption_;
};

std::optional<double> StandardErrorValue(std::int32_t M, std::int32_t N) {
  if (N < 1) return std::nullopt;
  const double p = static_cast<double>(M) / N;
  return 2.0 * std::sqrt(p * (1.0 - p) / N);
}

std::string StandardError(std::int32_t M, std::int32_t N) {
  const std::optional<double> value = StandardErrorValue(M, N);
  if (!value) return "undefined";
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", *value);
  return text;
}

// What the run left, for --json. N counts as read when its text converts; M, the estimate and
// the standard error follow from it.
cli::RunReport MakeReport(const std::string& n_text, std::int32_t M,
                          const std::optional<std::string>& caption,
                          std::optional<std::uint32_t> seed, double seconds) {
  cli::RunReport report;
  report.n_text = n_text;
  report.seed = seed;
  report.seconds = seconds;
  try {
    report.n_value = texts::StrToInt(n_text);
  } catch (const base::Exception&) {
    return report;
  }
  report.m = M;
  report.standard_error = StandardErrorValue(M, *report.n_value);
  if (caption) {
    report.s_text = caption;
    report.s_value = static_cast<double>(estimation::Estimate(M, *report.n_value));
  }
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  const cli::ParsedCommandLine parsed =
      cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "mcarea-cli: " << parsed.error << "\n" << cli::kUsage << "\n";
    return 2;
  }
  const cli::CliOptions& options = parsed.options;
  if (options.help) {
    std::cout << cli::kUsage << "\n\n" << cli::kHelp;
    return 0;
  }

  texts::SetDecimalSeparator(options.separator ? *options.separator
                                               : platform::LocaleDecimalSeparator());
  if (options.threads) estimation::SetEngineThreads(*options.threads);
  std::optional<std::uint32_t> seed_used;
  estimation::SetTickCountSource([&] {
    seed_used = options.seed ? *options.seed : platform::TickCount();
    return *seed_used;
  });

  std::int32_t N = 0, M = 0, I = 0;
  double X = 0, Y = 0;
  estimation::RunVariables v{N, M, I, X, Y};
  BatchWindow window(options.n_text);
  std::string failure;
  std::string failure_class;
  const auto start = std::chrono::steady_clock::now();
  try {
    run::EstimationRun(window, v);
  } catch (const base::Exception& e) {
    failure = base::WithFullStop(e.Message());
    failure_class = e.ClassName();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  cli::RunReport report = MakeReport(
      options.n_text, M, failure_class.empty() ? std::optional(window.Caption()) : std::nullopt,
      seed_used, elapsed.count());
  report.threads = static_cast<unsigned>(estimation::LastRunThreads());
  if (!failure_class.empty()) report.error = cli::RunError{failure_class, failure};

  if (options.picture && window.Bitmap()) {
    const std::string problem = cli::WritePicture(*window.Bitmap(), *options.picture);
    if (!problem.empty()) {
      const std::string message = "cannot write " + *options.picture + ": " + problem;
      std::cerr << "mcarea-cli: " << message << "\n";
      if (options.json) {
        report.error = cli::RunError{"PictureWriteError", message};
        std::cout << cli::ReportJson(report) << "\n";
      }
      return 1;
    }
  }
  if (options.json) std::cout << cli::ReportJson(report) << "\n";
  if (!failure.empty()) {
    std::cerr << failure << "\n";
    return 1;
  }
  if (options.json) return 0;
  std::cout << window.Caption() << "\n";
  if (options.stats) {
    std::cout << "N: " << N << "\n"
              << "M: " << M << "\n"
              << "seed: " << (seed_used ? std::to_string(*seed_used) : "none") << "\n"
              << "standard error: " << StandardError(M, N) << "\n"
              << "time: " << elapsed.count() << " s\n";
  }
  return 0;
}
