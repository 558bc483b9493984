/*
 * Lets drawing code such as ClearSampleField work on an abstract surface, which TCanvas implements
 * on a bitmap. Brush colour and pen position persist between calls, so the order of calls matters.
 */
#pragma once

#include <cstdint>

namespace picture {

inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

// The canvas operations a run uses, in picture coordinates.
class DrawingSurface {
 public:
  // Virtual, so that an implementation can be deleted through this interface.
  virtual ~DrawingSurface() = default;
  virtual void SetBrushColor(std::uint32_t color) = 0;
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void FillRect(int x1, int y1, int x2, int y2) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void SetPixel(int x, int y, std::uint32_t color) = 0;
};

}  // namespace picture
