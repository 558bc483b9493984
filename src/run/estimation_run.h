#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"
#include "picture/drawing_surface.h"
#include "run/run_record.h"

namespace run {

// What a run touches of the window: the picture's canvas (made on the first request), the text
// typed for N and the caption that shows S. The window and the batch front end both supply one,
// so the two cannot drift apart.
class RunWindow {
 public:
  virtual ~RunWindow() = default;
  virtual picture::DrawingSurface& Canvas() = 0;
  virtual std::string EditText() = 0;
  virtual void SetResultText(const std::string& text) = 0;
};

// How a run is made, beside what the window holds. The defaults are the window's run: Randomize
// from the tick count and the process-wide generator, every core.
struct RunSettings {
  // With a seed, the run is the one a fresh process makes with it: a generator of the run's own
  // seeded with it, the process-wide one untouched. Without, re-seeding is Randomize.
  std::optional<std::uint32_t> seed;
  estimation::EngineOptions engine;
  // Points (ascending) at which the hits so far are counted as the run passes them; the run
  // itself is not changed by it.
  std::span<const std::int64_t> checkpoints;
  // The decimal separator of S's text; without it, the process-wide one the window sets.
  std::optional<std::string> separator;
};

// One whole estimation: clear, read N, outline, re-seed, sample, estimate, show. Catches
// nothing: an error ends the run where it arises and leaves the picture, and the record, as far
// as it got. The dots, when asked for, are those the run placed.
void EstimationRun(RunWindow& window, estimation::RunVariables& v, RunRecord& record,
                   const RunSettings& settings = {}, estimation::DotField* dots_out = nullptr);
void EstimationRun(RunWindow& window, estimation::RunVariables& v);

}  // namespace run
