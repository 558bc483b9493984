#include "cli/render.h"

#include <utility>

#include "cli/json_report.h"
#include "cli/shortest_number.h"

namespace cli {

std::string StatsNumber(double value, std::string_view separator) {
  std::string number = GeneralNumber(value, 6);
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
  text += "N: " + std::to_string(run.n.value_or(0)) + "\n";
  text += "M: " + std::to_string(run.m.value_or(0)) + "\n";
  text += "seed: " + (run.seed ? std::to_string(*run.seed) : std::string("none")) + "\n";
  text += "standard error: " + (e ? number(e->standard_error) : "undefined") + "\n";
  text +=
      "95% interval: " + (e ? number(e->ci95_low) + " ... " + number(e->ci95_high) : "undefined") +
      "\n";
  text += "deviation: " + (e ? number(e->deviation) : "undefined") + "\n";
  text += "cells hit: " + std::to_string(run.cells_hit.value_or(0)) + "\n";
  text += "time: " + number(run.seconds) + " s\n";
  return text;
}

std::string RepeatLine(const study::Run& run, bool json) {
  return (json ? ReportJson(run, std::nullopt, std::nullopt) : run.s_text.value_or("")) + "\n";
}

std::string SeriesSummaryText(const study::SeriesResult& result, bool json, bool stats,
                              const std::optional<base::Error>& study_error,
                              std::string_view separator) {
  const std::optional<study::RepeatSummary>& summary = result.summary;
  const std::pair<const char*, double study::RepeatSummary::*> figures[] = {
      {"mean", &study::RepeatSummary::mean},
      {"standard_deviation", &study::RepeatSummary::standard_deviation},
      {"expected_sd", &study::RepeatSummary::expected_sd},
      {"minimum", &study::RepeatSummary::minimum},
      {"maximum", &study::RepeatSummary::maximum},
      {"coverage", &study::RepeatSummary::coverage}};
  std::string text;
  if (json) {
    // Appended piece by piece: GCC 12 for i686 warns (-Wrestrict) about the one long sum.
    text += R"({"format":)";
    text += std::to_string(kSummaryFormat);
    text += R"(,"summary":{"runs":)";
    text += std::to_string(result.runs);
    for (const auto& [name, member] : figures) {
      text += ",\"";
      text += name;
      text += "\":";
      text += summary ? JsonNumber((*summary).*member) : "null";
    }
    text += R"(,"seconds":)";
    text += JsonNumber(result.seconds);
    text += R"(},"study_error":)";
    text += ErrorJson(study_error);
    text += "}\n";
  } else if (stats) {
    text += "runs: " + std::to_string(result.runs) + '\n';
    for (const auto& [name, member] : figures) {
      std::string label = name;
      if (label == "standard_deviation") label = "standard deviation";
      if (label == "expected_sd") label = "expected standard deviation";
      text += label;
      text += ": ";
      text += summary ? StatsNumber((*summary).*member, separator) : "undefined";
      text += '\n';
    }
    text += "time: " + StatsNumber(result.seconds, separator) + " s\n";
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
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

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
