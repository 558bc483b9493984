// The window tests' entry: the widget set starts once, when tests run (not when they are only
// listed), on whatever display the environment names (offscreen or a private X server).
#include <gtest/gtest.h>

#include "widget_set_environment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A death test re-runs this binary for the one test: no fork of a process holding a display.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::AddGlobalTestEnvironment(new WidgetSetEnvironment);  // gtest takes ownership
  return RUN_ALL_TESTS();
}
