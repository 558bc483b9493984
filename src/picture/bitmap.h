#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace picture {

// A raster of 0xRRGGBB colours, row by row from the top-left pixel. New pixels are black.
class TBitmap {
 public:
  TBitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int x, int y, std::uint32_t color) { pixels_[Index(x, y)] = color; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

  // Called after every drawing that changed (or may have changed) pixels: the repaint request
  // a picture control listens to. Never repaints by itself.
  std::function<void()> OnChange;
  void Changed() const {
    if (OnChange) OnChange();
  }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace picture
