#include "picture/image_picture.h"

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

}  // namespace picture
