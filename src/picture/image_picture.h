#pragma once

#include <functional>
#include <memory>

#include "picture/bitmap.h"
#include "picture/canvas.h"

namespace picture {

// The picture a picture control holds: none until the canvas is first asked for, then one
// bitmap of the control's size, black, with its canvas, for the rest of the control's life.
class ImagePicture {
 public:
  ImagePicture(int width, int height) : width_(width), height_(height) {}

  TCanvas& Canvas();
  const TBitmap* Bitmap() const { return bitmap_.get(); }
  // Gives the picture up (null when there is none): the control then holds none, as before the
  // canvas was first asked for.
  std::unique_ptr<TBitmap> TakeBitmap();

  // The repaint request: raised when the picture is created and after every drawing on it.
  std::function<void()> OnChange;

 private:
  int width_;
  int height_;
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace picture
