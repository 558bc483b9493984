#pragma once

#include <cstdint>
#include <string>

#include "estimation/sampling.h"

namespace estimation {

inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

// The canvas operations a run uses, in picture coordinates.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  virtual void SetBrushColor(std::uint32_t color) = 0;
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void FillRect(int x1, int y1, int x2, int y2) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void SetPixel(int x, int y, std::uint32_t color) = 0;
};

// What a run touches of the window: the picture's canvas (made on the first request), the text
// typed for N and the caption that shows S. The window and the batch front end both supply one,
// so the two cannot drift apart.
class RunWindow {
 public:
  virtual ~RunWindow() = default;
  virtual DrawingSurface& Canvas() = 0;
  virtual std::string EditText() = 0;
  virtual void SetResultText(const std::string& text) = 0;
};

// One whole estimation: clear, read N, outline, re-seed, sample, estimate, show. Catches
// nothing: an error ends the run where it arises and leaves the picture as far as it got.
void EstimationRun(RunWindow& window, RunVariables& v);

}  // namespace estimation
