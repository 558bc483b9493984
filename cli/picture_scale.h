#pragma once

#include "picture/bitmap.h"

namespace cli {

inline constexpr int kMaxPictureScale = 8;

// The picture enlarged `scale` times (1 ... kMaxPictureScale) by nearest neighbour: each pixel
// becomes a square of scale x scale, so dots, outline and colours stay exactly as they were.
picture::TBitmap ScalePicture(const picture::TBitmap& picture, int scale);

}  // namespace cli
