#include "cli/hit_colours.h"

#include "estimation/sampling.h"
#include "picture/image_picture.h"
#include "picture/sample_field.h"

namespace cli {

picture::TBitmap ColourHits(const picture::TBitmap& plain) {
  // The outline alone, drawn as a run draws it, tells outline pixels from dots on them.
  picture::ImagePicture outline(plain.Width(), plain.Height());
  picture::TCanvas& canvas = outline.Canvas();
  picture::ClearSampleField(canvas);
  picture::OutlineSampleField(canvas);
  const picture::TBitmap& lines = *outline.Bitmap();

  picture::TBitmap coloured = plain;
  for (int y = 0; y < plain.Height(); ++y) {
    for (int x = 0; x < plain.Width(); ++x) {
      if (plain.Pixel(x, y) != picture::kBlack || lines.Pixel(x, y) == picture::kBlack) continue;
      const double X = x - 100, Y = y - estimation::kFieldTopRow;
      coloured.SetPixel(x, y, estimation::IsHit(X, Y) ? kHitDotColour : kMissDotColour);
    }
  }
  coloured.OnChange = nullptr;
  return coloured;
}

}  // namespace cli
