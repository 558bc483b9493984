#include "cli/trace.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

#include "cli/atomic_file.h"
#include "cli/file_names.h"
#include "cli/json_report.h"
#include "cli/statistics.h"

namespace cli {

std::optional<TraceFormat> TraceFormatForFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == "csv") return TraceFormat::kCsv;
  if (ext == "jsonl") return TraceFormat::kJsonLines;
  return std::nullopt;
}

std::string TraceText(std::span<const std::int64_t> points, std::span<const std::int64_t> hits,
                      TraceFormat format) {
  static constexpr const char* kColumns[] = {"n",        "M",         "S",        "standard_error",
                                             "ci95_low", "ci95_high", "deviation"};
  const bool csv = format == TraceFormat::kCsv;
  std::string out;
  if (csv) {
    for (const char* column : kColumns) {
      if (!out.empty()) out += ',';
      out += column;
    }
    out += '\n';
  }
  for (std::size_t k = 0; k < points.size() && k < hits.size(); ++k) {
    const EstimateSummary e = Summarize(hits[k], points[k]);
    const std::string values[] = {std::to_string(points[k]), std::to_string(hits[k]),
                                  JsonNumber(e.s),           JsonNumber(e.standard_error),
                                  JsonNumber(e.ci95_low),    JsonNumber(e.ci95_high),
                                  JsonNumber(e.deviation)};
    for (std::size_t i = 0; i < std::size(values); ++i) {
      if (csv) {
        if (i > 0) out += ',';
      } else {
        out += i == 0 ? "{\"" : ",\"";
        out += kColumns[i];
        out += "\":";
      }
      out += values[i];
    }
    out += csv ? "\n" : "}\n";
  }
  return out;
}

// Written whole or not at all, as the pictures are.
std::string WriteTextFile(const std::string& path, const std::string& text) {
  return WriteFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace cli
