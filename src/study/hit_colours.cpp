/*
 * Paints a run's dots over a copy of its picture, using a freshly drawn outline of the same size
 * as a mask.
 */
#include "study/hit_colours.h"

#include "picture/image_picture.h"
#include "picture/sample_field.h"

namespace study {

picture::TBitmap ColourHits(const picture::TBitmap& plain, const std::vector<run::Dot>& dots) {
  // The outline alone, drawn as a run draws it: its pixels stay black.
  picture::ImagePicture outline(plain.Width(), plain.Height());
  picture::TCanvas& canvas = outline.Canvas();
  picture::ClearSampleField(canvas);
  picture::OutlineSampleField(canvas);
  const picture::TBitmap& lines = *outline.Bitmap();

  picture::TBitmap coloured(plain.Width(), plain.Height());
  for (int y = 0; y < plain.Height(); ++y) {
    for (int x = 0; x < plain.Width(); ++x) coloured.SetPixel(x, y, plain.Pixel(x, y));
  }
  for (const run::Dot& dot : dots) {
    // A dot outside the picture is skipped before its position is used on either bitmap.
    if (!plain.Contains(dot.column, dot.row)) continue;
    // Asked of the bare outline, since plain holds the run's dots as well.
    if (lines.Pixel(dot.column, dot.row) == picture::kBlack) continue;
    coloured.SetPixel(dot.column, dot.row, dot.hit ? kHitDotColour : kMissDotColour);
  }
  return coloured;
}

}  // namespace study
