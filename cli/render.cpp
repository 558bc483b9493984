#include "cli/render.h"

#include <cstdio>
#include <utility>

#include "cli/json_report.h"

namespace cli {

std::string StatsNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string RunText(const study::Run& run, bool stats) {
  std::string text = run.s_text.value_or("") + "\n";
  if (!stats) return text;
  const std::optional<study::EstimateSummary>& e = run.estimate;
  text += "N: " + std::to_string(run.n.value_or(0)) + "\n";
  text += "M: " + std::to_string(run.m.value_or(0)) + "\n";
  text += "seed: " + (run.seed ? std::to_string(*run.seed) : std::string("none")) + "\n";
  text += "standard error: " + (e ? StatsNumber(e->standard_error) : "undefined") + "\n";
  text += "95% interval: " +
          (e ? StatsNumber(e->ci95_low) + " ... " + StatsNumber(e->ci95_high) : "undefined") + "\n";
  text += "deviation: " + (e ? StatsNumber(e->deviation) : "undefined") + "\n";
  text += "cells hit: " + std::to_string(run.cells_hit.value_or(0)) + "\n";
  text += "time: " + StatsNumber(run.seconds) + " s\n";
  return text;
}

std::string RepeatLine(const study::Run& run, bool json) {
  return (json ? ReportJson(run, std::nullopt, std::nullopt) : run.s_text.value_or("")) + "\n";
}

std::string SeriesSummaryText(const study::Result& result, bool json, bool stats,
                              const std::optional<base::Error>& study_error) {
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
      text += summary ? StatsNumber((*summary).*member) : "undefined";
      text += '\n';
    }
    text += "time: " + StatsNumber(result.seconds) + " s\n";
  }
  return text;
}

std::string PlotTitle(const study::Result& result) {
  const study::Run& run = result.run;
  std::string title = "N = " + std::to_string(run.n.value_or(0));
  const std::string seed = std::to_string(run.seed.value_or(0));
  if (result.runs > 1) {
    return title + ", " + std::to_string(result.runs) + " runs, seeds from " + seed;
  }
  return title + ", seed " + seed;
}

std::string EstimatesText(const study::Result& result) {
  std::string text;
  for (const double s : result.estimates) text += JsonNumber(s) + '\n';
  return text;
}

}  // namespace cli
