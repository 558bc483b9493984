/*
 * Allocates a bitmap's whole pixel store at construction.
 */
#include "picture/bitmap.h"

namespace picture {

// Negative sides become 0 first; cast to size_t, -1 would wrap to a huge count.
TBitmap::TBitmap(int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

}  // namespace picture
