#pragma once

#include <vector>

namespace plot {

struct Point {
  double x = 0;
  double y = 0;
};

// The parts of a polyline inside the unit square [0, 1] × [0, 1], each a polyline of its own,
// cut where the line crosses the square's edge. A plot's own clipping: an SVG document does not
// keep the toolkit's.
[[nodiscard]] std::vector<std::vector<Point>> ClipToUnitSquare(const std::vector<Point>& given);

}  // namespace plot
