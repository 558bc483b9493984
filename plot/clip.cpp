#include "plot/clip.h"

#include <algorithm>

namespace plot {

namespace {

constexpr double kFar = 1e6;

// The part of the segment from a to b inside the square, as parameters t0 <= t1 along it
// (Liang and Barsky); false when none is.
bool Inside(Point a, Point b, double& t0, double& t1) {
  t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x, 1 - a.x, a.y, 1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

Point At(Point a, Point b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

bool Same(Point a, Point b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

std::vector<std::vector<Point>> ClipToUnitSquare(const std::vector<Point>& given) {
  // Far points held at a million: the crossings move by less than a millionth of the square,
  // and the arithmetic keeps its precision near it.
  std::vector<Point> line;
  line.reserve(given.size());
  for (const Point& p : given) {
    line.push_back({std::clamp(p.x, -kFar, kFar), std::clamp(p.y, -kFar, kFar)});
  }
  std::vector<std::vector<Point>> parts;
  if (line.size() == 1 && line[0].x >= 0 && line[0].x <= 1 && line[0].y >= 0 && line[0].y <= 1) {
    parts.push_back(line);
  }
  bool open = false;  // the last part still runs on
  for (std::size_t i = 1; i < line.size(); ++i) {
    double t0 = 0, t1 = 0;
    if (!Inside(line[i - 1], line[i], t0, t1)) {
      open = false;
      continue;
    }
    const Point from = At(line[i - 1], line[i], t0), to = At(line[i - 1], line[i], t1);
    if (!open || !Same(parts.back().back(), from)) parts.push_back({from});
    parts.back().push_back(to);
    open = t1 == 1;
  }
  return parts;
}

}  // namespace plot
