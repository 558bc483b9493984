#include "plot/clip.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Line = std::vector<plot::Point>;

std::vector<Line> Clip(const Line& line) {
  return plot::ClipToUnitSquare(line);
}

void ExpectLines(const std::vector<Line>& got, const std::vector<Line>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << i;
    for (std::size_t k = 0; k < got[i].size(); ++k) {
      EXPECT_NEAR(got[i][k].x, want[i][k].x, 1e-9) << i << " " << k;
      EXPECT_NEAR(got[i][k].y, want[i][k].y, 1e-9) << i << " " << k;
    }
  }
}

// A line that leaves the plot and comes back is cut at the edge into two parts; one inside
// stays whole; one outside gives nothing.
TEST(PlotClip, CutsALineWhereItCrossesTheEdge) {
  ExpectLines(Clip({{0, 0.5}, {0.5, 0.5}, {1, 0.5}}), {{{0, 0.5}, {0.5, 0.5}, {1, 0.5}}});
  ExpectLines(Clip({{0, 0.5}, {0.2, 1.5}, {0.4, 0.5}}),
              {{{0, 0.5}, {0.1, 1}}, {{0.3, 1}, {0.4, 0.5}}});
  ExpectLines(Clip({{0, -1}, {1, 2}}), {{{1.0 / 3, 0}, {2.0 / 3, 1}}});
  ExpectLines(Clip({{0, 2}, {0.5, 3}, {1, 2}}), {});
  ExpectLines(Clip({{0.5, 0.5}}), {{{0.5, 0.5}}});
  ExpectLines(Clip({{-1e300, 0.5}, {1e300, 0.5}}), {{{0, 0.5}, {1, 0.5}}});
}

}  // namespace
