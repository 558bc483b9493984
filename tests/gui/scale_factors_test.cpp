// The scale factors the environment sets, rounded down before the toolkit reads them.
#include <gtest/gtest.h>

#include <string>

#include "gui/qt/scale_factors_qt.h"

namespace {

TEST(WholeScaleFactors, RoundsEachFactorDownAndLeavesTheRestAsItIs) {
  const struct {
    const char* setting;
    const char* whole;
  } cases[] = {
      {"1.25", "1"},
      {"1.5", "1"},
      {"2.5", "2"},
      {"3", "3"},
      {"2.999", "2"},
      {"0.5", "1"},
      {" 1.5 ", "1"},
      {"+1.5", "1"},
      {"1.25;2.5;1.75", "1;2;1"},
      {"DP-1=1.5;HDMI-1=2.75", "DP-1=1;HDMI-1=2"},
      {"a=b=2.5", "a=b=2"},
      // No positive number: the toolkit's own reading decides, as without this rounding.
      {"", ""},
      {"abc", "abc"},
      {"-2", "-2"},
      {"0", "0"},
      {"nan", "nan"},
      {"inf", "inf"},
      {"1e999", "1e999"},
      {"1.5x", "1.5x"},
      {"1.5;;x=y", "1;;x=y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gui::ws::WholeScaleFactors(c.setting), c.whole) << '"' << c.setting << '"';
  }
}

}  // namespace
