#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "estimation/sampling.h"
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

// One whole estimation: clear, read N, outline, re-seed, sample, estimate, show. Catches
// nothing: an error ends the run where it arises and leaves the picture, and the record, as far
// as it got.
void EstimationRun(RunWindow& window, estimation::RunVariables& v, RunRecord& record);
// The same run, also counting the hits at the given points (ascending) as it passes them; the
// run itself is not changed by it.
void EstimationRun(RunWindow& window, estimation::RunVariables& v, RunRecord& record,
                   std::span<const std::int64_t> checkpoints);
void EstimationRun(RunWindow& window, estimation::RunVariables& v);

}  // namespace run
