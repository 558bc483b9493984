/*
 * Carries one estimation from the window's text for N to the caption that shows S. The window
 * supplies the canvas and the text, the run variables hold N and M, and the record takes each
 * result as soon as it is known. The settings choose between a seeded run, which hands back its
 * hits, and one on the process-wide generator, which counts into the run variables.
 */
#include "run/estimation_run.h"

#include <algorithm>

#include "estimation/random_source.h"
#include "estimation/sampling_engine.h"
#include "picture/sample_field.h"
#include "texts/number_texts.h"

namespace run {

using estimation::DotField;
using estimation::Estimate;
using estimation::kFieldColumns;
using estimation::kFieldRows;
using estimation::kFieldTopRow;
using estimation::Randomize;
using estimation::RandSeed;
using estimation::RunVariables;
using estimation::SamplePoints;
using picture::DrawingSurface;
using picture::kBlack;
using texts::FloatToStr;
using texts::StrToInt;

void EstimationRun(RunWindow& window, RunVariables& v, RunRecord& record,
                   const RunSettings& settings, DotField* dots_out) {
  const std::span<const std::int64_t> checkpoints = settings.checkpoints;
  record = RunRecord{};
  DrawingSurface& canvas = window.Canvas();
  picture::ClearSampleField(canvas);
  v.M = 0;
  // Recorded before the conversion, so a text that is no number is still in the record; the
  // picture is then cleared but has no outline.
  record.n_text = window.EditText();
  v.N = StrToInt(record.n_text);
  record.n = v.N;
  picture::OutlineSampleField(canvas);
  if (settings.seed) {
    record.seed = *settings.seed;
  } else {
    Randomize();
    record.seed = RandSeed;  // the tick count just read, before the first draw complements it
  }

  DotField own_dots;
  DotField& dots = dots_out ? *dots_out : own_dots;
  // A caller's field may hold an earlier run's dots, which would be drawn and counted again.
  dots = DotField{};
  // Keeps the checkpoints up to and including N: of 10, 100 and 1000 with N = 100, the first two.
  // The search needs them ascending.
  const auto within = std::upper_bound(checkpoints.begin(), checkpoints.end(), v.N);
  record.checkpoint_hits.resize(static_cast<std::size_t>(within - checkpoints.begin()));
  // The counts go straight into the record's vector, so it has its final size before sampling
  // starts.
  const estimation::HitCheckpoints counted{checkpoints.first(record.checkpoint_hits.size()),
                                           record.checkpoint_hits};
  if (settings.seed) {
    const estimation::SeededRunResult result =
        estimation::SampleSeededRun(*settings.seed, v.N, dots, settings.engine, counted);
    v.M = static_cast<std::int32_t>(result.hits);
    record.workers = result.workers;
  } else {
    record.workers = SamplePoints(v, dots, settings.engine, counted);
  }
  record.m = v.M;
  record.cells_hit = static_cast<int>(dots.Count());
  // Nothing shows the picture before the run ends, so the dots go onto it in one pass.
  for (int row = kFieldTopRow; row < kFieldTopRow + kFieldRows; ++row) {
    for (int column = 0; column < kFieldColumns; ++column) {
      if (dots.Marked(column, row)) canvas.SetPixel(column, row, kBlack);
    }
  }

  // With N = 0 this raises, after the picture, M and the cells are in place and before the caption
  // changes.
  record.s = Estimate(v.M, v.N);
  record.s_text =
      settings.separator ? FloatToStr(*record.s, *settings.separator) : FloatToStr(*record.s);
  window.SetResultText(*record.s_text);
}

void EstimationRun(RunWindow& window, RunVariables& v) {
  RunRecord record;
  EstimationRun(window, v, record);
}

}  // namespace run
