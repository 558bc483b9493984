#include "lesson/lesson.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "cli/json_report.h"
#include "cli/render.h"
#include "cli/trace.h"
#include "study/hit_colours.h"
#include "study/study.h"
#include "study/summaries.h"
#include "texts/number_texts.h"

namespace lesson {
namespace {

// The picture with its hits in colour as mcarea-cli --hits-in-colour --picture writes it (the
// plain picture after an error, whose run placed no dots), or a white one when it never drew.
void AppendColoured(const study::SingleResult& result, std::vector<std::uint32_t>& pixels) {
  const std::shared_ptr<const picture::TBitmap>& shown =
      result.colour_picture ? result.colour_picture : result.run.picture;
  if (!shown) {
    pixels.insert(pixels.end(), kPictureSide * kPictureSide, 0xFFFFFFu);
    return;
  }
  pixels.insert(pixels.end(), shown->Pixels().begin(), shown->Pixels().end());
}

std::string Field(const char* name, const std::string& json_value) {
  return std::string(",\"") + name + "\":" + json_value;
}

// The series as mcarea-cli --seed S --repeat R N prints it, its --stats summary, the summary's
// figures and each run's M for a histogram (whole numbers: quick to write for 10^6 runs).
std::string SeriesJson(const Question& question) {
  study::Request request;
  request.n_text = question.n_text;
  request.seed = question.seed;
  request.repeats = question.repeats;
  std::string lines;
  const base::Result<study::SeriesResult> made = study::RunSeries(
      request, [&](const study::Run& run) { lines += cli::RepeatLine(run, false); });
  if (!made) return "null";
  const study::SeriesResult& series = made.Value();
  const bool failed = !series.first.status;
  if (failed) lines.clear();  // mcarea-cli prints no line then, only the error
  const std::string& separator = texts::DecimalSeparator();
  std::string summary = cli::SeriesSummaryText(series, true, false, {}, separator);
  if (!summary.empty() && summary.back() == '\n') summary.pop_back();
  std::string hits = "[";
  for (const std::int32_t m : series.hits) {
    if (hits.size() > 1) hits += ',';
    hits += std::to_string(m);
  }
  hits += "]";
  return "{\"runs\":" + std::to_string(series.runs) +
         Field("estimates_txt", cli::JsonString(lines)) +
         Field("stats_txt", cli::JsonString(failed ? std::string()
                                                   : cli::SeriesSummaryText(series, false, true, {},
                                                                            separator))) +
         Field("summary", failed ? "null" : summary) + Field("hits", hits) + "}";
}

}  // namespace

std::vector<std::int32_t> FramePoints(std::int32_t n, int frames) {
  std::vector<std::int32_t> points;
  if (n < 1 || frames < 1) return points;
  for (int k = 1; k <= frames; ++k) {
    const double at = std::pow(static_cast<double>(n), static_cast<double>(k) / frames);
    const auto point =
        static_cast<std::int32_t>(std::min<double>(n, std::max(1.0, std::round(at))));
    if (points.empty() || point > points.back()) points.push_back(point);
  }
  if (points.back() != n) points.push_back(n);
  return points;
}

Answer Teach(const Question& question) {
  Answer answer;
  study::Request request;
  request.n_text = question.n_text;
  request.seed = question.seed;
  request.hits_in_colour = true;
  // The chart's curve at ten points a decade; the trace file keeps the three of mcarea-cli's.
  request.checkpoints =
      study::CheckpointSeries(std::numeric_limits<std::int32_t>::max(), study::kDenseCheckpoints);
  const base::Result<study::SingleResult> made = study::RunStudy(request);
  if (!made) {
    answer.json = R"({"run":null,"error":)" + cli::ErrorJson(made.Failure()) + "}";
    return answer;
  }
  const study::SingleResult& result = made.Value();
  const study::Run& run = result.run;
  const bool failed = !run.status;
  AppendColoured(result, answer.pixels);

  std::string json = "{\"run\":" + cli::ReportJson(run);
  json += Field("error", "null");
  // The figures again as the texts of their digits, for the panel to show as they are.
  std::string figures = "{";
  if (run.estimate) {
    const study::EstimateSummary& e = *run.estimate;
    const std::pair<const char*, double> named[] = {{"standard_error", e.standard_error},
                                                    {"ci95_low", e.ci95_low},
                                                    {"ci95_high", e.ci95_high},
                                                    {"deviation", e.deviation}};
    for (const auto& [name, value] : named) {
      if (figures.size() > 1) figures += ',';
      figures += cli::JsonString(name) + ":" + cli::JsonString(cli::JsonNumber(value));
    }
  }
  json += Field("figures", figures + "}");
  // mcarea-cli writes no trace file for a run that failed.
  json +=
      Field("trace_csv", failed ? "null"
                                : cli::JsonString(cli::TraceText(
                                      cli::TraceRows(run.checkpoints, study::kCoarseCheckpoints),
                                      cli::TraceFormat::kCsv)));
  json +=
      Field("chart_csv", cli::JsonString(cli::TraceText(run.checkpoints, cli::TraceFormat::kCsv)));
  json += Field("expected", cli::JsonNumber(study::kExpectedEstimate));
  json += Field("series", question.repeats >= 1 ? SeriesJson(question) : "null");

  std::string frames = "[";
  if (!failed && run.n) {
    for (const std::int32_t n : FramePoints(*run.n, question.frames)) {
      study::Request frame = request;
      frame.n_text = std::to_string(n);
      frame.checkpoints.clear();
      const base::Result<study::SingleResult> drawn = study::RunStudy(frame);
      if (!drawn) break;
      AppendColoured(drawn.Value(), answer.pixels);
      if (frames.size() > 1) frames += ',';
      frames += "{\"n\":" + std::to_string(n) +
                Field("S", cli::JsonString(drawn.Value().run.s_text.value_or(""))) + "}";
    }
  }
  json += Field("frames", frames + "]");
  answer.json = json + "}";
  return answer;
}

}  // namespace lesson
