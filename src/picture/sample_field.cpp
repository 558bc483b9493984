/*
 * Draws the sample field's background and outline through the abstract surface.
 */
#include "picture/sample_field.h"

namespace picture {

void ClearSampleField(DrawingSurface& canvas) {
  canvas.SetBrushColor(kWhite);
  canvas.Rectangle(0, 0, 200, 200);
  // Rectangle leaves a frame in the pen's colour; this paints over it.
  canvas.FillRect(0, 0, 200, 200);
}

void OutlineSampleField(DrawingSurface& canvas) {
  canvas.Rectangle(0, 100, 200, 200);
  canvas.MoveTo(0, 200);
  canvas.LineTo(100, 100);
  canvas.LineTo(200, 200);
}

}  // namespace picture
