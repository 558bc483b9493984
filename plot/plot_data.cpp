#include "plot/plot_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

namespace plot {

namespace {

std::optional<double> Number(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The number after "key": in one flat JSON object.
std::optional<double> JsonField(const std::string& line, const std::string& key) {
  const std::string quoted = "\"" + key + "\":";
  const auto at = line.find(quoted);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + quoted.size();
  const std::size_t stop = line.find_first_of(",}", start);
  if (stop == std::string::npos) return std::nullopt;
  return Number(line.substr(start, stop - start));
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, separator)) fields.push_back(field);
  return fields;
}

base::Error Refused(std::string reason) {
  return {"InputError", std::move(reason)};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string& line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

base::Result<std::vector<TracePoint>> ReadTrace(const std::string& text) {
  std::vector<TracePoint> points;
  const std::vector<std::string> lines = Lines(text);
  std::vector<std::string> header;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::optional<double> n, s, low, high;
    if (line.front() == '{') {
      n = JsonField(line, "n"), s = JsonField(line, "S");
      low = JsonField(line, "ci95_low"), high = JsonField(line, "ci95_high");
    } else if (header.empty()) {
      header = Split(line, ',');
      continue;
    } else {
      const std::vector<std::string> fields = Split(line, ',');
      const auto field = [&](const std::string& name) -> std::optional<double> {
        const auto at = std::find(header.begin(), header.end(), name);
        const auto index = static_cast<std::size_t>(at - header.begin());
        if (at == header.end() || index >= fields.size()) return std::nullopt;
        return Number(fields[index]);
      };
      n = field("n"), s = field("S"), low = field("ci95_low"), high = field("ci95_high");
    }
    if (!n || !s || !low || !high || *n < 1) {
      return Refused("line " + std::to_string(i + 1) + " is not a trace row");
    }
    points.push_back({*n, *s, *low, *high});
  }
  if (points.empty()) return Refused("the trace has no rows");
  return points;
}

base::Result<std::vector<double>> ReadEstimates(const std::string& text) {
  std::vector<double> values;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("{\"summary\"", 0) == 0) continue;
    const std::optional<double> value =
        line.front() == '{' ? JsonField(line, "S_value") : Number(line);
    if (!value) {
      return Refused("line " + std::to_string(i + 1) + " is not an estimate");
    }
    values.push_back(*value);
  }
  if (values.empty()) return Refused("there are no estimates");
  return values;
}

Histogram MakeHistogram(const std::vector<double>& values) {
  Histogram h;
  if (values.empty()) return h;
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  const int bins = static_cast<int>(
      std::clamp(std::ceil(std::sqrt(static_cast<double>(values.size()))), 1.0, 60.0));
  const double span = *highest - *lowest;
  h.width = span > 0 ? span / bins : std::max(1e-6, std::fabs(*lowest) * 1e-3);
  h.low = span > 0 ? *lowest : *lowest - h.width / 2;
  h.density.assign(static_cast<std::size_t>(span > 0 ? bins : 1), 0.0);
  for (const double v : values) {
    const auto bin = static_cast<std::size_t>(
        std::clamp((v - h.low) / h.width, 0.0, static_cast<double>(h.density.size() - 1)));
    h.density[bin] += 1;
  }
  for (double& d : h.density) d /= static_cast<double>(values.size()) * h.width;
  return h;
}

}  // namespace plot
