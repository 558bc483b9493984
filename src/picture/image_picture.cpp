/*
 * Creates the bitmap and its canvas together on first use and gives the bitmap away on request.
 */
#include "picture/image_picture.h"

#include <utility>

namespace picture {

TCanvas& ImagePicture::Canvas() {
  if (!canvas_) {
    bitmap_ = std::make_unique<TBitmap>(width_, height_);
    canvas_ = std::make_unique<TCanvas>(*bitmap_, [this] {
      if (OnChange) OnChange();
    });
    if (OnChange) OnChange();
  }
  return *canvas_;
}

std::unique_ptr<TBitmap> ImagePicture::TakeBitmap() {
  // The canvas refers to the bitmap, so it goes first; the next Canvas() then creates both anew.
  canvas_.reset();
  return std::move(bitmap_);
}

}  // namespace picture
