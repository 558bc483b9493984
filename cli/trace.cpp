/*
 * Turns checkpoints into trace text: TraceText computes each row's values once and writes them as
 * CSV or JSON Lines, while TraceRows thins a dense set of checkpoints to a coarser series. The
 * column names come from study::kCheckpointColumns in both formats.
 */
#include "cli/trace.h"

#include <algorithm>
#include <iterator>

#include "cli/file_names.h"
#include "cli/json_report.h"
#include "study/facts.h"
#include "study/summaries.h"

namespace cli {

std::optional<TraceFormat> TraceFormatForFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == "csv") return TraceFormat::kCsv;
  if (ext == "jsonl") return TraceFormat::kJsonLines;
  return std::nullopt;
}

std::string TraceText(std::span<const study::Checkpoint> checkpoints, TraceFormat format) {
  const bool csv = format == TraceFormat::kCsv;
  std::string out;
  // Without checkpoints CSV still gives its header line, JSON Lines an empty string.
  if (csv) {
    for (const char* column : study::kCheckpointColumns) {
      if (!out.empty()) out += ',';
      out += column;
    }
    out += '\n';
  }
  for (const study::Checkpoint& c : checkpoints) {
    const study::EstimateSummary e = study::Summarize(c.hits, c.n);
    // The order must be that of study::kCheckpointColumns, since name and value are matched by
    // index alone.
    const std::string values[] = {std::to_string(c.n),    std::to_string(c.hits),
                                  JsonNumber(e.s),        JsonNumber(e.standard_error),
                                  JsonNumber(e.ci95_low), JsonNumber(e.ci95_high),
                                  JsonNumber(e.deviation)};
    for (std::size_t i = 0; i < std::size(values); ++i) {
      if (csv) {
        if (i > 0) out += ',';
      } else {
        if (i == 0) {
          // Appended piece by piece: GCC 12 warns falsely of an overlap in "..." + string.
          out += "{\"format\":";
          out += std::to_string(kTraceFormat);
        }
        out += ",\"";
        out += study::kCheckpointColumns[i];
        out += "\":";
      }
      out += values[i];
    }
    out += csv ? "\n" : "}\n";
  }
  return out;
}

std::vector<study::Checkpoint> TraceRows(std::span<const study::Checkpoint> checkpoints,
                                         int per_decade) {
  if (checkpoints.empty()) return {};
  // The last checkpoint sets the end of the series, so the checkpoints must ascend; back() needs
  // the empty case returned first.
  const std::vector<std::int64_t> wanted =
      study::CheckpointSeries(checkpoints.back().n, per_decade);
  std::vector<study::Checkpoint> rows;
  for (const study::Checkpoint& c : checkpoints) {
    // A row stays only if its n is in the series: of 1, 2, 5, 10, a series of 1, 10 keeps two.
    if (std::binary_search(wanted.begin(), wanted.end(), c.n)) rows.push_back(c);
  }
  return rows;
}

}  // namespace cli
