#pragma once

// The widget set starts once, when tests run (not when they are only listed), and the window
// goes before the toolkit ends.
#include <gtest/gtest.h>

#include "gui/application.h"
#include "gui/widget_set.h"

class WidgetSetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { gui::Application.Initialize(); }
  void TearDown() override {
    gui::Application.ReleaseForms();
    gui::ws::Finalize();
  }
};
