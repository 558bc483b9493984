#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "study/study.h"

namespace cli {

// The texts mcarea-cli prints, each made from the study's result alone.

// A figure as --stats prints it: six significant digits, with the decimal separator S is shown
// with, so that one separator runs through the whole text.
std::string StatsNumber(double value, std::string_view separator = ".");

// S on its line, then with --stats N, M, the seed, the standard error, the 95% interval, the
// deviation, the cells hit and the time.
std::string RunText(const study::Run& run, bool stats, std::string_view separator = ".");

// One run of a series: S, or its JSON report.
std::string RepeatLine(const study::Run& run, bool json);

// What follows the runs of a series: with --json the summary object (and why its plot could not
// be made, or null), with --stats its lines, else nothing.
// JSON's numbers always have a full stop; the --stats lines the separator.
std::string SeriesSummaryText(const study::SeriesResult& result, bool json, bool stats,
                              const base::Status& plotted, std::string_view separator = ".");

// The plotter's title for a run, or for a series of runs that begins with it.
std::string PlotTitle(const study::Run& run, std::int64_t runs = 1);

// The estimates of a series as the plotter reads them, one per line.
std::string EstimatesText(const study::SeriesResult& result);

}  // namespace cli
