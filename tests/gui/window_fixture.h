#pragma once

// The real main window built from its stored definition, shown on the test's display, with the
// seed under the test's control and the error box answered from a timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "estimation/random_source.h"
#include "gui/application.h"
#include "unit1.h"

namespace window_tests {

// What an error box showed, and how it was answered.
struct DialogSeen {
  bool shown = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  std::vector<std::string> buttons;  // left to right
  QString default_button;
};

enum class Answer { Ok, CancelButton, Escape, CloseBox };

inline const QString kAnswerTimer = QStringLiteral("answer next error box");

// Answers the next error box once it is open (from a timer, as the box runs its own loop).
inline void AnswerNextDialog(DialogSeen& seen, Answer answer) {
  auto* timer = new QTimer(qApp);  // owned by the application; deletes itself once done
  timer->setObjectName(kAnswerTimer);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    seen.shown = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    auto buttons = box->findChild<QDialogButtonBox*>()->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
    for (QAbstractButton* b : buttons) seen.buttons.push_back(b->text().toStdString());
    if (box->defaultButton()) seen.default_button = box->defaultButton()->text();
    switch (answer) {
      case Answer::Ok:
        QTest::keyClick(box, Qt::Key_Return);
        break;
      case Answer::CancelButton:
        for (QAbstractButton* b : buttons) {
          if (b->text() == "Cancel") b->click();
        }
        break;
      case Answer::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
      case Answer::CloseBox:
        box->close();
        break;
    }
  });
  timer->start(5);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    estimation::ResetRandomSource();
    estimation::SetTickCountSource([this] {
      ++runs_seeded;
      if (on_seed) on_seed();
      return tick;
    });
    gui::Application.CreateForm<TForm1>(Form1);
    Form1->Show();
    window = QApplication::topLevelAt(Form1->Left() + 5, Form1->Top() + 5);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == "Form1") window = w;
    }
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    // A watch for a box that never came would answer the next test's box for a test gone.
    for (QTimer* timer : qApp->findChildren<QTimer*>(kAnswerTimer, Qt::FindDirectChildrenOnly)) {
      delete timer;
    }
    gui::Application.ReleaseForms();
    Form1 = nullptr;
    estimation::SetTickCountSource(nullptr);
    estimation::ResetRandomSource();
  }

  QWidget* WidgetOf(const gui::TControl* control) const {
    return window->childAt(control->Left() + 1, control->Top() + 1);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  // Types N into the edit and presses Space on the button, answering the box if one opens.
  void RunWith(const std::string& n_text, DialogSeen* seen = nullptr) {
    Form1->Edit1->SetText(n_text);
    // After an error box the window is active again only once the event loop has run.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    Form1->Button1->SetFocus();
    if (seen) AnswerNextDialog(*seen, Answer::Ok);
    Key(Qt::Key_Space);
    QCoreApplication::processEvents();
  }
  QImage GrabImage1() const { return WidgetOf(Form1->Image1)->grab().toImage(); }
  int BlackPixels(int top, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < 200; ++x) count += Form1->Image1->Bitmap()->Pixel(x, y) == 0;
    }
    return count;
  }

  QWidget* window = nullptr;
  std::uint32_t tick = 1;
  int runs_seeded = 0;
  std::function<void()> on_seed;
};

}  // namespace window_tests
