#pragma once

#include <cstdint>
#include <vector>

namespace picture {

// A raster of 0xRRGGBB colours, row by row from the top-left pixel. New pixels are black. One
// picture's pixels: moved, never copied by accident; whoever draws on it says when it changed
// (the canvas, to its owner).
class TBitmap {
 public:
  TBitmap(int width, int height);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  TBitmap(TBitmap&&) = default;
  TBitmap& operator=(TBitmap&&) = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int x, int y, std::uint32_t color) { pixels_[Index(x, y)] = color; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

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
