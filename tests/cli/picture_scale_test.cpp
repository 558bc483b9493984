#include "cli/picture_scale.h"

#include <gtest/gtest.h>

namespace {

// Every pixel of the enlarged picture is the one it came from, up to the largest scale.
TEST(ScalePicture, EachPixelBecomesASquareOfItsColour) {
  picture::TBitmap small(3, 2);
  const std::uint32_t colours[] = {0xFFFFFF, 0x000000, 0x0072B2, 0xE69F00, 0x000000, 0xFFFFFF};
  for (int i = 0; i < 6; ++i) small.SetPixel(i % 3, i / 3, colours[i]);
  for (const int scale : {1, 2, 3, cli::kMaxPictureScale}) {
    const picture::TBitmap big = cli::ScalePicture(small, scale);
    ASSERT_EQ(big.Width(), 3 * scale);
    ASSERT_EQ(big.Height(), 2 * scale);
    for (int y = 0; y < big.Height(); ++y) {
      for (int x = 0; x < big.Width(); ++x) {
        EXPECT_EQ(big.Pixel(x, y), small.Pixel(x / scale, y / scale))
            << "scale " << scale << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
