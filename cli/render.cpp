#include "cli/render.h"

#include <iterator>
#include <utility>

#include "cli/json_report.h"
#include "cli/shortest_number.h"
#include "study/facts.h"

namespace cli {

std::string StatsNumber(double value, std::string_view separator) {
  std::string number = GeneralNumber(value, 6);
  // With a comma as separator, 3.14159 becomes 3,14159; a number without a point stays as it is.
  if (const std::size_t point = number.find('.'); point != std::string::npos) {
    number.replace(point, 1, separator);
  }
  return number;
}

std::string RunText(const study::Run& run, bool stats, std::string_view separator) {
  const auto number = [&](double value) { return StatsNumber(value, separator); };
  std::string text = run.s_text.value_or("") + "\n";
  if (!stats) return text;
  const std::optional<study::EstimateSummary>& e = run.estimate;
  const auto line = [&](const study::Figure& figure, const std::string& value) {
    text += figure.label;
    text += ": " + value + "\n";
  };
  // Stands for each figure that needs an estimate, so that a run without one still prints all its
  // lines.
  const std::string undefined = "undefined";
  line(study::kRunN, std::to_string(run.n.value_or(0)));
  line(study::kRunM, std::to_string(run.m.value_or(0)));
  line(study::kRunSeed, run.seed ? std::to_string(*run.seed) : std::string("none"));
  line(study::kRunStandardError, e ? number(e->standard_error) : undefined);
  line(study::kRunInterval, e ? number(e->ci95_low) + " ... " + number(e->ci95_high) : undefined);
  line(study::kRunDeviation, e ? number(e->deviation) : undefined);
  line(study::kRunCellsHit, std::to_string(run.cells_hit.value_or(0)));
  line(study::kTime, number(run.seconds) + " s");
  return text;
}

std::string RepeatLine(const study::Run& run, bool json) {
  // A run without S still gives an empty line, which keeps lines and runs in step.
  return (json ? ReportJson(run) : run.s_text.value_or("")) + "\n";
}

std::string SeriesSummaryText(const study::SeriesResult& result, bool json, bool stats,
                              const base::Status& plotted, std::string_view separator) {
  const std::optional<study::RepeatSummary>& summary = result.summary;
  // In the order of study::kSummaryFigures.
  constexpr double study::RepeatSummary::*kMembers[] = {
      &study::RepeatSummary::mean,        &study::RepeatSummary::standard_deviation,
      &study::RepeatSummary::expected_sd, &study::RepeatSummary::minimum,
      &study::RepeatSummary::maximum,     &study::RepeatSummary::coverage};
  // Both loops below index the two arrays with the same k. This checks only that the lengths
  // agree; a change of order in either array must be made in the other by hand, or values appear
  // under the wrong names.
  static_assert(std::size(kMembers) == std::size(study::kSummaryFigures));
  std::string text;
  // JSON wins when both flags are set; with neither the text stays empty.
  if (json) {
    // Appended piece by piece: GCC 12 for i686 warns (-Wrestrict) about the one long sum.
    text += R"({"format":)";
    text += std::to_string(kSummaryFormat);
    text += R"(,"summary":{")";
    text += study::kSeriesRuns.key;
    text += "\":";
    text += std::to_string(result.runs);
    for (std::size_t k = 0; k < std::size(kMembers); ++k) {
      text += ",\"";
      text += study::kSummaryFigures[k].key;
      text += "\":";
      // Without a summary every key is still written, with null as its value.
      text += summary ? JsonNumber((*summary).*kMembers[k]) : "null";
    }
    text += ",\"";
    text += study::kTime.key;
    text += "\":";
    text += JsonNumber(result.seconds);
    // The first brace closes the summary object, so study_error stands beside it and not inside.
    text += R"(},"study_error":)";
    text += ErrorJson(plotted);
    text += "}\n";
  } else if (stats) {
    text += study::kSeriesRuns.label;
    text += ": " + std::to_string(result.runs) + '\n';
    for (std::size_t k = 0; k < std::size(kMembers); ++k) {
      text += study::kSummaryFigures[k].label;
      text += ": ";
      text += summary ? StatsNumber((*summary).*kMembers[k], separator) : "undefined";
      text += '\n';
    }
    text += study::kTime.label;
    text += ": " + StatsNumber(result.seconds, separator) + " s\n";
  }
  return text;
}

namespace {

// A count for a slide: its digits grouped by three with a space from five digits on, as the
// plots' axes write them ("1000", "1 000 000").
std::string Grouped(std::int64_t count) {
  std::string digits = std::to_string(count);
  if (digits.size() < 5) return digits;
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in wherever the digits still to come are a multiple of three: 12345 gets one
    // before the 3, giving "12 345". The test for i > 0 keeps 123456 from beginning with a space.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

// A million points with seed 7 give "N = 1 000 000, seed 7", and as the first of 20 runs "N = 1
// 000 000, 20 runs, seeds from 7". The seed is not grouped, being a label and not a count.
std::string PlotTitle(const study::Run& run, std::int64_t runs) {
  std::string title = "N = " + Grouped(run.n.value_or(0));
  const std::string seed = std::to_string(run.seed.value_or(0));
  if (runs > 1) return title + ", " + Grouped(runs) + " runs, seeds from " + seed;
  return title + ", seed " + seed;
}

std::string EstimatesText(const study::SeriesResult& result) {
  std::string text;
  for (const double s : result.estimates) text += JsonNumber(s) + '\n';
  return text;
}

}  // namespace cli
