#include "picture/image_picture.h"

#include <utility>

namespace picture {

TCanvas& ImagePicture::Canvas() {
  if (!canvas_) {
    bitmap_ = std::make_unique<TBitmap>(width_, height_);
    bitmap_->OnChange = [this] {
      if (OnChange) OnChange();
    };
    canvas_ = std::make_unique<TCanvas>(*bitmap_);
    bitmap_->Changed();
  }
  return *canvas_;
}

std::unique_ptr<TBitmap> ImagePicture::TakeBitmap() {
  canvas_.reset();
  if (bitmap_) bitmap_->OnChange = nullptr;
  return std::move(bitmap_);
}

}  // namespace picture
