#include "run/estimation_run.h"

#include "estimation/random_source.h"
#include "estimation/sampling_engine.h"
#include "texts/number_texts.h"

namespace run {

using estimation::DotField;
using estimation::Estimate;
using estimation::kFieldColumns;
using estimation::kFieldRows;
using estimation::kFieldTopRow;
using estimation::Randomize;
using estimation::RunVariables;
using estimation::SamplePoints;
using picture::DrawingSurface;
using picture::kBlack;
using picture::kWhite;
using texts::FloatToStr;
using texts::StrToInt;

void EstimationRun(RunWindow& window, RunVariables& v) {
  DrawingSurface& canvas = window.Canvas();
  canvas.SetBrushColor(kWhite);
  canvas.Rectangle(0, 0, 200, 200);
  canvas.FillRect(0, 0, 200, 200);
  v.M = 0;
  v.N = StrToInt(window.EditText());
  canvas.Rectangle(0, 100, 200, 200);
  canvas.MoveTo(0, 200);
  canvas.LineTo(100, 100);
  canvas.LineTo(200, 200);
  Randomize();

  DotField dots;
  SamplePoints(v, dots);
  // Nothing shows the picture before the run ends, so the dots go onto it in one pass.
  for (int row = kFieldTopRow; row < kFieldTopRow + kFieldRows; ++row) {
    for (int column = 0; column < kFieldColumns; ++column) {
      if (dots.Marked(column, row)) canvas.SetPixel(column, row, kBlack);
    }
  }

  window.SetResultText(FloatToStr(Estimate(v.M, v.N)));
}

}  // namespace run
