#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace plot {

// One checkpoint of a run's trace.
struct TracePoint {
  double n = 0;
  double s = 0;
  double low = 0;
  double high = 0;
};

// Reads a trace as mcarea-cli --trace writes it, CSV with its header or JSON Lines; rows it
// cannot read are refused with the reason.
base::Result<std::vector<TracePoint>> ReadTrace(const std::string& text);

// Reads estimates: one number per line (a comma may stand for the decimal point), or the JSON
// Lines of mcarea-cli --repeat --json, whose S_value it takes (the summary line is skipped).
base::Result<std::vector<double>> ReadEstimates(const std::string& text);

// The histogram of values: bins of equal width from the lowest to the highest value, their
// counts scaled to a density (so that the bars' area is 1).
struct Histogram {
  double low = 0;
  double width = 0;
  std::vector<double> density;
};
Histogram MakeHistogram(const std::vector<double>& values);

}  // namespace plot
