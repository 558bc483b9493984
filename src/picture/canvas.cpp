/*
 * Draws on the bitmap through two clipped helpers, Plot for single pixels and Fill for boxes.
 * Every drawing operation here follows the same order: RequireSurface throws on a bitmap without
 * area before anything is touched, the helpers write the pixels, and Changed then passes on the
 * repaint request. Pixel only reads, so it does neither check nor request.
 */
#include "picture/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "base/errors.h"

namespace picture {

void TCanvas::RequireSurface() const {
  if (bitmap_.Width() == 0 || bitmap_.Height() == 0) {
    throw base::EInvalidOperation("Canvas does not allow drawing");
  }
}

void TCanvas::Plot(int x, int y, std::uint32_t color) {
  if (bitmap_.Contains(x, y)) bitmap_.SetPixel(x, y, color);
}

// Takes a half-open box and clips it first, so no pixel needs its own test; an empty or inverted
// box runs no loop.
void TCanvas::Fill(int x1, int y1, int x2, int y2, std::uint32_t color) {
  const int left = std::max(x1, 0);
  const int top = std::max(y1, 0);
  const int right = std::min(x2, bitmap_.Width());
  const int bottom = std::min(y2, bitmap_.Height());
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) bitmap_.SetPixel(x, y, color);
  }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  RequireSurface();
  // The brush stays one pixel inside the box, leaving room for the frame: for (0, 100, 200, 200)
  // it fills columns 1 to 198 and rows 101 to 198.
  if (Brush.Style == bsSolid) Fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, Brush.Color);
  // Without the size test an empty box would still get a frame: with x1 = x2 = 5 the left edge
  // would fill column 5.
  if (Pen.Style == psSolid && x1 < x2 && y1 < y2) {
    Fill(x1, y1, x2, y1 + 1, Pen.Color);
    Fill(x1, y2 - 1, x2, y2, Pen.Color);
    Fill(x1, y1, x1 + 1, y2, Pen.Color);
    Fill(x2 - 1, y1, x2, y2, Pen.Color);
  }
  Changed();
}

void TCanvas::FillRect(int x1, int y1, int x2, int y2) {
  RequireSurface();
  if (Brush.Style == bsSolid) Fill(x1, y1, x2, y2, Brush.Color);
  Changed();
}

void TCanvas::LineTo(int x, int y) {
  RequireSurface();
  // Bresenham from the pen position, the end pixel left out; on the 45-degree lines the run
  // draws this is exactly (x0 + k*sx, y0 + k*sy) for k = 0 .. n-1.
  int cx = PenPos.x;
  int cy = PenPos.y;
  const int dx = std::abs(x - cx);
  const int dy = -std::abs(y - cy);
  const int sx = cx < x ? 1 : -1;
  const int sy = cy < y ? 1 : -1;
  // dy is negative, so error balances both directions. From (0, 200) to (100, 100), dx = 100 and
  // dy = -100 give error 0; both tests below pass and bring it back to 0, so each step is
  // diagonal.
  int error = dx + dy;
  while (cx != x || cy != y) {
    if (Pen.Style == psSolid) Plot(cx, cy, Pen.Color);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      cx += sx;
    }
    if (twice <= dx) {
      error += dx;
      cy += sy;
    }
  }
  // The pen moves even when its style draws nothing; a following LineTo starts with the pixel left
  // out here.
  PenPos = {x, y};
  Changed();
}

void TCanvas::SetPixel(int x, int y, std::uint32_t color) {
  RequireSurface();
  Plot(x, y, color);
  Changed();
}

std::uint32_t TCanvas::Pixel(int x, int y) const {
  // The value for outside points differs from white, 0xFFFFFF, in its top byte.
  return bitmap_.Contains(x, y) ? bitmap_.Pixel(x, y) : 0xFFFFFFFFu;
}

}  // namespace picture
