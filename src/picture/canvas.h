#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "picture/bitmap.h"
#include "picture/drawing_surface.h"

namespace picture {

enum TPenStyle { psSolid, psClear };
enum TPenMode { pmCopy };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
  std::uint32_t Color = 0x000000;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  std::uint32_t Color = 0xFFFFFF;
  TBrushStyle Style = bsSolid;
};

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

// The drawing surface of one bitmap. Boxes are given by their top-left pixel and the point just
// past their bottom-right pixel; lines include their start and exclude their end pixel; points
// outside the bitmap are skipped without error.
class TCanvas : public DrawingSurface {
 public:
  // on_change is called after every drawing that changed (or may have changed) pixels: the
  // repaint request the picture that owns the bitmap passes on. It never repaints by itself.
  explicit TCanvas(TBitmap& bitmap, std::function<void()> on_change = nullptr)
      : bitmap_(bitmap), on_change_(std::move(on_change)) {}

  TPen Pen;
  TBrush Brush;
  TPoint PenPos;

  void SetBrushColor(std::uint32_t color) override { Brush.Color = color; }
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void FillRect(int x1, int y1, int x2, int y2) override;
  void MoveTo(int x, int y) override { PenPos = {x, y}; }
  void LineTo(int x, int y) override;
  void SetPixel(int x, int y, std::uint32_t color) override;
  std::uint32_t Pixel(int x, int y) const;

 private:
  void Plot(int x, int y, std::uint32_t color);
  void Fill(int x1, int y1, int x2, int y2, std::uint32_t color);
  void RequireSurface() const;
  void Changed() const {
    if (on_change_) on_change_();
  }

  TBitmap& bitmap_;
  std::function<void()> on_change_;
};

}  // namespace picture
