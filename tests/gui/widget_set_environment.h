#pragma once

// The widget set starts once, when tests run (not when they are only listed), after the locale's
// separator is read as the program's entry reads it; the window goes before the toolkit ends.
#include <gtest/gtest.h>

#include "gui/application.h"
#include "gui/widget_set.h"
#include "platform/locale_separator.h"
#include "texts/number_texts.h"

class WidgetSetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    texts::SetDecimalSeparator(platform::LocaleDecimalSeparator());
    gui::Application.Initialize();
  }
  void TearDown() override {
    gui::Application.ReleaseForms();
    gui::ws::Finalize();
  }
};
