#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "plot/plot_data.h"

class QChart;

namespace plot {

// S against n on a logarithmic axis, the 95% band around it and the line of the expected value.
std::unique_ptr<QChart> ConvergenceChart(const std::vector<TracePoint>& trace,
                                         const std::string& title);

// The histogram of the estimates as a density, the normal density of their mean and standard
// deviation, and the line of the expected value.
std::unique_ptr<QChart> HistogramChart(const std::vector<double>& estimates,
                                       const std::string& title);

// Draws the chart into an SVG or PNG file by the file's extension; fails with what went wrong.
base::Status SaveChart(QChart& chart, const std::string& path);

}  // namespace plot
