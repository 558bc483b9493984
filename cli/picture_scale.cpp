/*
 * Fills each target pixel from the source pixel at its coordinates divided by scale: at scale 3,
 * columns 3 to 5 read column 1.
 */
#include "cli/picture_scale.h"

namespace cli {

picture::TBitmap ScalePicture(const picture::TBitmap& picture, int scale) {
  picture::TBitmap scaled(picture.Width() * scale, picture.Height() * scale);
  for (int y = 0; y < scaled.Height(); ++y) {
    for (int x = 0; x < scaled.Width(); ++x) {
      scaled.SetPixel(x, y, picture.Pixel(x / scale, y / scale));
    }
  }
  return scaled;
}

}  // namespace cli
