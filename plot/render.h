#pragma once

#include <QtCore/QByteArray>

#include "base/result.h"
#include "plot/charts.h"

namespace plot {

// The class of the errors below.
inline constexpr const char* kRenderError = "PlotRenderError";

// The figure as an SVG document of its size.
[[nodiscard]] base::Result<QByteArray> RenderSvg(const Figure& figure);

// The figure as a PNG image of 24-bit RGB, `scale` pixels to each unit of its size.
[[nodiscard]] base::Result<QByteArray> RenderPng(const Figure& figure, int scale);

}  // namespace plot
