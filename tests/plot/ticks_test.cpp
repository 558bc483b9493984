/*
 * Checks the axes and number texts of a plot: LinearAxis and LogAxis turn a range into labelled
 * ticks, Place maps a value to its share of the axis from 0 to 1, and Decimal and Significant
 * write single numbers. Ordinary ranges are held to whole label lists, extreme ones to bounds,
 * finiteness and label length.
 */
#include "plot/ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Labels(const plot::Axis& axis) {
  std::vector<std::string> labels;
  for (const plot::Tick& t : axis.ticks) labels.push_back(t.label);
  return labels;
}

using LabelList = std::vector<std::string>;

TEST(PlotTicks, LinearAxesHaveRoundTicksInPlainDecimals) {
  // The tick count is a target: 0.9883 ... 1.0117 asks for 6 and gets 7, in steps of 0.005 from
  // 0.985 to 1.015, since the ends move outward to whole steps. With whole set, 0 ... 3 keeps to
  // steps of 1 and has only 4.
  const struct {
    double low, high;
    int ticks;
    bool whole;
    LabelList labels;
  } cases[] = {
      {0.9883, 1.0117, 6, false, {"0.985", "0.990", "0.995", "1.000", "1.005", "1.010", "1.015"}},
      {0, 162.5, 6, true, {"0", "50", "100", "150", "200"}},
      {0, 3, 6, true, {"0", "1", "2", "3"}},
      {0, 182000, 5, true, {"0", "50 000", "100 000", "150 000", "200 000"}},
      {-0.2, 0.2, 5, false, {"−0.2", "−0.1", "0.0", "0.1", "0.2"}},
      {1e308, 1e308, 3, false, {}},  // one value: some ticks, none infinite (checked below)
  };
  for (const auto& c : cases) {
    const plot::Axis axis = plot::LinearAxis(c.low, c.high, c.ticks, c.whole);
    EXPECT_LE(axis.low, c.low);
    EXPECT_GE(axis.high, c.high);
    EXPECT_LT(axis.low, axis.high);
    if (!c.labels.empty()) {
      EXPECT_EQ(Labels(axis), c.labels) << c.low << " " << c.high;
    }
  }
}

TEST(PlotTicks, ExtremeRangesStayFiniteAndReadable) {
  const double max = std::numeric_limits<double>::max();
  // The span of -max ... max overflows a double, 4.9e-324 is the smallest positive double, so no
  // step fits between it and 0, and the equal pair has no span at all.
  for (const auto& [low, high] :
       {std::pair{-max, max}, std::pair{0.0, 4.9e-324}, std::pair{1e308, 1e308},
        std::pair{-1e-300, 1e-300}, std::pair{-5.6e303, 7.8e-50}}) {
    const plot::Axis axis = plot::LinearAxis(low, high, 6);
    ASSERT_FALSE(axis.ticks.empty());
    EXPECT_TRUE(axis.low <= low && axis.high >= high) << low << " " << high;
    EXPECT_TRUE(std::isfinite(axis.low) && std::isfinite(axis.high));
    for (const plot::Tick& t : axis.ticks) {
      EXPECT_TRUE(std::isfinite(t.value));
      EXPECT_EQ(t.label.find('e'), std::string::npos) << t.label;
      EXPECT_LT(t.label.size(), 40u) << t.label;  // bytes: a superscript digit takes three
      const double at = axis.Place(t.value);
      EXPECT_TRUE(at >= 0 && at <= 1) << t.label;
    }
  }
}

// An overflowed range (a histogram's height from a huge bin, say) is drawn, held to the doubles.
TEST(PlotTicks, RangesBeyondTheDoublesAreHeldToThem) {
  const double max = std::numeric_limits<double>::max(), inf = HUGE_VAL;
  for (const auto& [low, high] : {std::pair{0.0, inf}, std::pair{-inf, 1.0}, std::pair{-inf, inf},
                                  std::pair{std::nan(""), 1.0}}) {
    const plot::Axis axis = plot::LinearAxis(low, high, 6);
    ASSERT_FALSE(axis.ticks.empty()) << low << " " << high;
    EXPECT_TRUE(std::isfinite(axis.low) && std::isfinite(axis.high));
    // An infinite end must land exactly on the largest double. Any other end may move outward to a
    // tick, so there the axis is compared with itself.
    EXPECT_EQ(axis.high, high == inf ? max : axis.high);
    EXPECT_EQ(axis.low, low == -inf ? -max : axis.low);
  }
}

TEST(PlotTicks, LogAxesMarkEveryPowerOfTen) {
  EXPECT_EQ(Labels(plot::LogAxis(1, 1e6)),
            (LabelList{"1", "10", "100", "1000", "10⁴", "10⁵", "10⁶"}));
  // The ends go outward to whole decades: 3e-5 down to 10⁻⁵ and 1.96 up to 10.
  EXPECT_EQ(Labels(plot::LogAxis(3e-5, 1.96)),
            (LabelList{"10⁻⁵", "10⁻⁴", "0.001", "0.01", "0.1", "1", "10"}));
  const plot::Axis axis = plot::LogAxis(1, 2147483647);  // eleven labels in a narrow panel
  EXPECT_EQ(Labels(axis),
            (LabelList{"1", "10", "10²", "10³", "10⁴", "10⁵", "10⁶", "10⁷", "10⁸", "10⁹", "10¹⁰"}));
  // The axis spans ten decades, 1 to 10¹⁰, and 1e5 lies five along: 5 / 10 = 0.5.
  EXPECT_DOUBLE_EQ(axis.Place(1e5), 0.5);
  const plot::Axis to_n = plot::LogAxis(1, 2147483647, false);  // ends at N, past 10⁹
  EXPECT_EQ(to_n.high, 2147483647);
  EXPECT_EQ(to_n.ticks.back().label, "10⁹");
  EXPECT_EQ(plot::LogAxis(1, 1e6, false).high, 1e6);
}

TEST(PlotTicks, NumbersInPlainDecimalNotation) {
  EXPECT_EQ(plot::Decimal(1000000, 0), "1 000 000");
  EXPECT_EQ(plot::Decimal(1000, 0), "1000");
  // Decimal signs with a plain hyphen, Significant and the tick labels with a true minus. Grouping
  // starts at five digits, so 1000 above stays whole.
  EXPECT_EQ(plot::Decimal(-12345.5, 1), "-12 345.5");
  // A number that rounds to zero loses its sign.
  EXPECT_EQ(plot::Decimal(-0.0001, 3), "0.000");
  EXPECT_EQ(plot::Significant(0.0031621, 3), "0.00316");
  EXPECT_EQ(plot::Significant(0.999924, 5), "0.99992");
  EXPECT_EQ(plot::Significant(1.4142e308, 3), "1.41×10³⁰⁸");
  EXPECT_EQ(plot::Significant(4.9e-324, 2), "4.9×10⁻³²⁴");
  EXPECT_EQ(plot::Significant(-2500000, 3), "−2 500 000");
  EXPECT_EQ(plot::Significant(0.99999999, 3), "1.00");  // rounded up into the next decade
  EXPECT_EQ(plot::Significant(9.9999e6, 2), "10⁷");
}

}  // namespace
