// The main window on a real widget set: start state, keyboard, picture, label, error box.
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <algorithm>
#include <filesystem>

#include "base/errors.h"
#include "gui/widget_set.h"
#include "study/study.h"
#include "window_fixture.h"

namespace window_tests {
namespace {

const QString kInstructions =
    "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";

TEST_F(WindowTest, StartsAsStored) {
  EXPECT_EQ(window->geometry(), QRect(238, 161, 399, 304));
  EXPECT_EQ(window->windowTitle(), "Form1");
  EXPECT_EQ(QApplication::windowIcon().availableSizes().size(), 6);
  // Docks match the window to its menu entry and icon by this name.
  EXPECT_EQ(QGuiApplication::desktopFileName(), "org.mcarea.mcarea");
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Form1->Button1));
  EXPECT_EQ(WidgetOf(Form1->Button1)->geometry(), QRect(48, 232, 113, 30));
  EXPECT_EQ(qobject_cast<QPushButton*>(WidgetOf(Form1->Button1))->text(), "Пуск");
  EXPECT_EQ(WidgetOf(Form1->Image1)->geometry(), QRect(16, 8, 200, 200));
  EXPECT_EQ(qobject_cast<QLineEdit*>(WidgetOf(Form1->Edit1))->text(), "");
  EXPECT_EQ(WidgetOf(Form1->Edit1)->geometry().topLeft(), QPoint(265, 8));
  EXPECT_EQ(Form1->Label1->Caption(), "N= ");
  EXPECT_EQ(Form1->Label3->Caption(), "Label3");
  EXPECT_EQ(WidgetOf(Form1->Label3)->geometry().topLeft(), QPoint(285, 68));
  // Without a real font, auto-sized labels come out the wrong size without any error.
  EXPECT_FALSE(QFontDatabase::families().isEmpty());

  // No picture yet: the image's area is the window's background.
  const QImage area = window->grab(QRect(16, 8, 200, 200)).toImage();
  const QRgb background = window->palette().window().color().rgb();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(area.pixel(x, y), background) << x << "," << y;
  }
}

TEST_F(WindowTest, TabWalksButtonAndEditOnly) {
  QWidget* button = WidgetOf(Form1->Button1);
  QWidget* edit = WidgetOf(Form1->Edit1);
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), button);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(WindowTest, SpaceAndEnterOnTheButtonRunEnterInTheEditAndEscapeDoNot) {
  Form1->Edit1->SetText("10");
  Form1->Edit1->SetFocus();
  Key(Qt::Key_Return);
  Key(Qt::Key_Enter);
  Key(Qt::Key_Escape);
  Form1->Button1->SetFocus();
  Key(Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(runs_seeded, 0);
  EXPECT_EQ(Form1->Image1->Bitmap(), nullptr);
  EXPECT_EQ(Form1->Label3->Caption(), "Label3");
  EXPECT_TRUE(window->isVisible());

  const struct {
    Qt::Key key;
    int runs;
  } presses[] = {{Qt::Key_Space, 1}, {Qt::Key_Return, 2}, {Qt::Key_Enter, 3}};
  for (const auto& press : presses) {
    Key(press.key);
    EXPECT_EQ(runs_seeded, press.runs) << press.key;
  }
  EXPECT_NE(Form1->Label3->Caption(), "Label3");
}

TEST_F(WindowTest, PictureIsTheRasterOneToOneAndAppearsOnlyAfterTheRun) {
  int paints = 0;
  QWidget* image = WidgetOf(Form1->Image1);
  struct PaintCounter : QObject {
    int* count;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++*count;
      return false;
    }
  } counter;
  counter.count = &paints;
  image->installEventFilter(&counter);
  QCoreApplication::processEvents();

  for (std::uint32_t seed : {7u, 8u}) {
    tick = seed;
    Form1->Edit1->SetText("3000");
    const int before = paints;
    int during = -1;
    on_seed = [&] { during = paints; };
    Form1->Button1->Click();  // straight into the handler: only the run itself could paint
    EXPECT_EQ(during, before);
    EXPECT_EQ(paints, before);
    QTRY_VERIFY(paints > before);

    const QImage shown = GrabImage1();
    const picture::TBitmap& raster = *Form1->Image1->Bitmap();
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, raster.Pixel(x, y)) << x << "," << y;
      }
    }
    EXPECT_EQ(BlackPixels(0, 100), 0);
    EXPECT_GT(BlackPixels(100, 200), 792);
  }
  image->removeEventFilter(&counter);
}

TEST_F(WindowTest, Label3WidthFollowsItsText) {
  QLabel* label = qobject_cast<QLabel*>(WidgetOf(Form1->Label3));
  tick = 1;
  RunWith("7");
  EXPECT_EQ(Form1->Label3->Caption(), "0.28571428571428");
  EXPECT_GT(label->width(), 35);
  EXPECT_EQ(label->width(), label->sizeHint().width());
  const int long_width = label->width();
  RunWith("-5");
  EXPECT_EQ(Form1->Label3->Caption(), "-0");
  EXPECT_LT(label->width(), 35);
  EXPECT_LT(label->width(), long_width);
  EXPECT_EQ(label->x(), 285);
}

TEST_F(WindowTest, TheLongestTextsOfSEndInsideTheClientArea) {
  QLabel* label = qobject_cast<QLabel*>(WidgetOf(Form1->Label3));
  // The face the window is laid out for; a fallback face has other widths.
  EXPECT_EQ(QFontInfo(label->font()).family(), "Liberation Sans");
  tick = 3;
  RunWith("3");  // two thirds of a grid: 0.66666666666666 or 1.33333333333333, mostly
  const QString from_run = QString::fromStdString(Form1->Label3->Caption());
  for (const QString& text : {from_run, QString("0.66666666666666"), QString("1.33333333333333"),
                              QString("0.28571428571428"), QString("-0")}) {
    Form1->Label3->SetCaption(text.toStdString());
    QCoreApplication::processEvents();
    EXPECT_EQ(label->x(), 285);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    EXPECT_LE(label->x() + label->width(), window->width()) << text.toStdString();
    // What reaches the screen: the text's rightmost inked column lies inside the window.
    const QImage shown = window->grab().toImage();
    const int k = static_cast<int>(shown.devicePixelRatio());
    const QRgb background = window->palette().window().color().rgb();
    int right = -1;  // in the window's pixels
    for (int y = label->y() * k; y < (label->y() + label->height()) * k; ++y) {
      for (int x = label->x() * k; x < shown.width(); ++x) {
        if (shown.pixel(x, y) != background) right = std::max(right, x / k);
      }
    }
    EXPECT_GT(right, label->x()) << "no text drawn";
    EXPECT_LT(right, label->x() + label->width()) << text.toStdString();
  }
}

// At a whole scale factor k (the screen's factor rounded down) the window is 399k x 304k device
// pixels and every raster pixel a k x k block. The test's display sets the expected factor; at
// factor 1 the window is the same, pixel for pixel, whatever dpi the screen announces.
TEST_F(WindowTest, ScalesByWholeFactorsOnly) {
  const int k = qEnvironmentVariableIsSet("MCAREA_EXPECTED_SCALE")
                    ? qEnvironmentVariableIntValue("MCAREA_EXPECTED_SCALE")
                    : 1;
  EXPECT_EQ(window->devicePixelRatioF(), k);
  EXPECT_EQ(window->grab().toImage().size(), QSize(399 * k, 304 * k));
  tick = 7;
  RunWith("3000");
  const QImage shown = GrabImage1();
  ASSERT_EQ(shown.size(), QSize(200 * k, 200 * k));
  const picture::TBitmap& raster = *Form1->Image1->Bitmap();
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, raster.Pixel(x / k, y / k)) << x << "," << y;
    }
  }
  const QString shot = qEnvironmentVariable("MCAREA_WINDOW_SHOT");
  if (k != 1 || shot.isEmpty()) return;
  const QImage window_now = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (!QFileInfo::exists(shot)) {
    ASSERT_TRUE(window_now.save(shot));  // the first display of the series keeps its picture
  } else {
    const bool same = window_now == QImage(shot).convertToFormat(QImage::Format_RGB32);
    if (!same) window_now.save(shot + ".differs.png");
    EXPECT_TRUE(same) << "the window differs from " << shot.toStdString() << " (see .differs.png)";
  }
}

TEST_F(WindowTest, ErrorBoxShowsCaptionIconPlainTextAndOkBeforeCancel) {
  DialogSeen seen;
  RunWith("<b>1</b>", &seen);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.title.toStdString(), gui::Application.Title());
  EXPECT_EQ(seen.title.toStdString(),
            std::filesystem::path(gui::ws::ExecutablePath()).filename().string());
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.text, "\"<b>1</b>\" is an invalid integer." + kInstructions);
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&OK", "Cancel"}));
  EXPECT_EQ(seen.default_button, "&OK");
  EXPECT_TRUE(window->isVisible());
}

// However long the text of N, the box fits the screen and shows the whole message: a word
// longer than a line is broken inside, the text itself stays as it is.
TEST_F(WindowTest, LongTextsOfNAreShownWholeInABoxOnTheScreen) {
  for (const std::string& n_text : {std::string(300, '7'), std::string(3000, 'x'),
                                    "one two " + std::string(200, 'y') + " three",
                                    std::string(30000, '9'), std::string(300000, '8')}) {
    SCOPED_TRACE(n_text.size());
    QRect box_geometry, text_geometry, screen;
    int needed_height = 0, lowest_ink = -1, rightmost_ink = -1;
    bool scrolls = false;
    QString shown_text;
    auto* timer = new QTimer(qApp);  // deletes itself once done
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      QTest::qWait(20);
      auto* text = box->findChild<QWidget*>("mcarea_message_text");
      ASSERT_NE(text, nullptr);
      box_geometry = box->frameGeometry();
      // A text taller than the screen scrolls: then the visible part is the scroll area's.
      auto* area = box->findChild<QWidget*>("mcarea_message_area");
      const QWidget* visible = area ? area : text;
      text_geometry = QRect(visible->mapTo(box, QPoint(0, 0)), visible->size());
      scrolls = area != nullptr;
      if (scrolls) {
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
      }
      screen = box->screen()->availableGeometry();
      needed_height = text->heightForWidth(text->width());
      shown_text = box->text();
      if (scrolls) {
        QTest::keyClick(box, Qt::Key_Return);
        return;
      }
      const QImage ink = text->grab().toImage();
      const QRgb background = box->palette().window().color().rgb();
      for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
          if (ink.pixel(x, y) == background) continue;
          lowest_ink = std::max(lowest_ink, y);
          rightmost_ink = std::max(rightmost_ink, x);
        }
      }
      QTest::keyClick(box, Qt::Key_Return);
    });
    timer->start(5);
    RunWith(n_text);
    EXPECT_EQ(shown_text,
              "\"" + QString::fromStdString(n_text) + "\" is an invalid integer." + kInstructions);
    EXPECT_TRUE(screen.contains(box_geometry))
        << box_geometry.width() << "x" << box_geometry.height();
    EXPECT_TRUE(QRect(QPoint(0, 0), box_geometry.size()).contains(text_geometry));
    EXPECT_EQ(scrolls, n_text.size() > 3000);
    if (scrolls) continue;
    EXPECT_LE(needed_height, text_geometry.height());
    // The last line ("Press Cancel ...") is drawn at the bottom, nothing past the right edge.
    EXPECT_GT(lowest_ink, text_geometry.height() - 16);
    EXPECT_LT(rightmost_ink, text_geometry.width());
  }
}

// The box lays its text out line by line, and breaks each line where a layout of the whole text
// would: the same pixels, for words longer than a line, words that just fit and line breaks.
TEST_F(WindowTest, TheBoxBreaksItsLinesAsOneLayoutOfTheWholeTextWould) {
  for (const std::string& n_text :
       {"one two " + std::string(200, 'y') + " three", std::string(2000, 'x'),
        "a " + std::string(97, 'W') + " b  c " + std::string(61, 'i') + "\t" +
            std::string(300, '.') + " d",
        std::string(40, ' ') + "e" + std::string(700, ' ') + "f"}) {
    SCOPED_TRACE(n_text.substr(0, 40));
    QImage drawn, expected;
    auto* timer = new QTimer(qApp);  // deletes itself once done
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      QTest::qWait(20);
      auto* text = box->findChild<QWidget*>("mcarea_message_text");
      ASSERT_NE(text, nullptr);
      drawn = text->grab().toImage().convertToFormat(QImage::Format_RGB32);
      expected = QImage(drawn.size(), QImage::Format_RGB32);
      expected.fill(box->palette().window().color());
      QTextLayout whole(box->text().replace('\n', QChar::LineSeparator), text->font());
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      whole.setTextOption(option);
      whole.beginLayout();
      double top = 0;
      for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
        line.setLineWidth(text->width());
        line.setPosition(QPointF(0, top));
        top += line.height();
      }
      whole.endLayout();
      QPainter painter(&expected);
      painter.setPen(box->palette().color(QPalette::WindowText));
      whole.draw(&painter, QPointF(0, 0));
      QTest::keyClick(box, Qt::Key_Return);
    });
    timer->start(5);
    RunWith(n_text);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_TRUE(drawn == expected) << drawn.width() << "x" << drawn.height();
  }
}

TEST_F(WindowTest, EachErrorKindThenAGoodRun) {
  DialogSeen empty;
  RunWith("", &empty);
  EXPECT_EQ(empty.text, "\"\" is an invalid integer." + kInstructions);
  EXPECT_EQ(BlackPixels(0, 200), 0);  // cleared, no outline
  EXPECT_EQ(Form1->Label3->Caption(), "Label3");

  DialogSeen zero;
  RunWith("0", &zero);
  EXPECT_EQ(zero.text, "Invalid floating point operation." + kInstructions);
  EXPECT_EQ(BlackPixels(0, 200), 792);  // outline and triangle, no dots
  EXPECT_EQ(Form1->Label3->Caption(), "Label3");

  DialogSeen none;
  tick = 5;
  RunWith("7", &none);
  EXPECT_FALSE(none.shown);
  EXPECT_EQ(Form1->Label3->Caption(), "1.42857142857142");
  EXPECT_EQ(BlackPixels(0, 100), 0);
  // The box is gone at once: nothing is left in the event queue to show it again.
  QTest::qWait(20);
  EXPECT_FALSE(none.shown);
}

// The text typed into Edit1 and the text a batch request is given walk to the one run: the same
// outcome, and the window's picture is the one the batch run returns.
TEST_F(WindowTest, TheEditBoxAndTheBatchRequestReachTheSameRun) {
  std::vector<run::Outcome> ended;
  Form1RunEnded = [&](const run::Outcome& outcome) { ended.push_back(outcome); };
  struct Case {
    std::string n_text;
    std::uint32_t tick;
  };
  // The runs that fail come first: the watch for a box that a good run leaves waiting must not
  // answer another run's box.
  const Case cases[] = {{"ten", 8}, {"0", 7}, {" $3E8", 42}};
  DialogSeen seen_for[std::size(cases)];
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    DialogSeen& seen = seen_for[k];
    tick = c.tick;
    RunWith(c.n_text, &seen);
    ASSERT_FALSE(ended.empty());
    const run::Outcome& window_run = ended.back();
    study::Request request;
    request.n_text = c.n_text;
    request.seed = c.tick;
    const base::Result<study::SingleResult> batch = study::RunStudy(request);
    ASSERT_TRUE(batch.Ok());
    const study::Run& batch_run = batch->run;
    EXPECT_EQ(window_run.n, batch_run.n) << c.n_text;
    EXPECT_EQ(window_run.m, batch_run.m);
    EXPECT_EQ(window_run.s_text, batch_run.s_text);
    EXPECT_EQ(window_run.seed, batch_run.seed);
    EXPECT_EQ(window_run.cells_hit, batch_run.cells_hit);
    EXPECT_EQ(seen.shown, !batch_run.status);
    if (!batch_run.status) {
      EXPECT_EQ(window_run.status.Failure().class_name, batch_run.status.Failure().class_name);
    }
    EXPECT_EQ(Form1->Image1->Bitmap()->Pixels(), batch_run.picture->Pixels());
  }
  Form1RunEnded = nullptr;
}

TEST(ErrorDialogText, FullStopRuleAndCarriageReturns) {
  const struct {
    const char* message;
    const char* text;
  } cases[] = {
      {"Invalid floating point operation",
       "Invalid floating point operation.\r\rPress OK to ignore and risk data corruption.\r"
       "Press Cancel to kill the program."},
      {"Ends in one.", "Ends in one.\r\rPress OK"},
      {"", "\r\rPress OK"},
  };
  for (const auto& c : cases) {
    const std::string text = gui::ErrorDialogText(base::WithFullStop(c.message));
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
}

// Every answer but OK ends the program at once with exit code 0; so does a second error while
// one is being reported.
using WindowDeathTest = WindowTest;

TEST_F(WindowDeathTest, CancelEscapeAndCloseBoxEndTheProgramWithZero) {
  for (Answer answer : {Answer::CancelButton, Answer::Escape, Answer::CloseBox}) {
    EXPECT_EXIT(
        {
          DialogSeen seen;
          AnswerNextDialog(seen, answer);
          Form1->Button1->Click();
          std::exit(3);  // the box returned: wrong
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(WindowDeathTest, ASecondErrorDuringAReportEndsWithZeroAndNoDialog) {
  EXPECT_EXIT(
      {
        QTimer::singleShot(50, [] {
          try {
            throw base::EInvalidOp();
          } catch (...) {
            gui::Application.HandleException(nullptr);
          }
          std::exit(4);  // a second box was shown and answered: wrong
        });
        Form1->Button1->Click();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace window_tests
