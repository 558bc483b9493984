// Random keys, clicks and texts at the main window, every error box answered OK. Each run the
// button starts is recorded (its text, its seed, how it ended); at checkpoints and at the end the
// window must be intact, every error box must have said what the rules say for its text, and
// the label and the picture must be what the batch front end gives for the same text and seed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "estimation/random_source.h"
#include "gui/application.h"
#include "gui/widget_set.h"
#include "texts/number_texts.h"
#include "unit1.h"
#include "widget_set_environment.h"

namespace {

struct RunSeen {
  std::string text;                   // Edit1 as the run read it
  std::optional<std::uint32_t> seed;  // set when the run got as far as seeding
  bool finished = false;              // the handler returned
  std::string dialog;                 // the error box's first line, when one opened
};

struct BatchResult {
  int exit_code = -1;
  std::string caption;
  std::vector<std::uint8_t> pixels;  // RGB, 200 x 200, empty when no picture was written
};

// The batch front end on the same text and seed, with the window's separator.
BatchResult RunBatch(const std::string& text, std::uint32_t seed) {
  QTemporaryDir dir;
  const QString picture = dir.filePath("picture.ppm");
  QProcess cli;
  cli.start(MCAREA_CLI, {"--seed", QString::number(seed), "--separator",
                         QString::fromStdString(texts::DecimalSeparator()), "--picture", picture,
                         "--", QString::fromStdString(text)});
  cli.waitForFinished(120000);
  BatchResult result;
  result.exit_code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  result.caption = cli.readAllStandardOutput().toStdString();
  if (!result.caption.empty() && result.caption.back() == '\n') result.caption.pop_back();
  std::ifstream file(picture.toStdString(), std::ios::binary);
  const std::vector<std::uint8_t> ppm{std::istreambuf_iterator<char>(file), {}};
  const std::string header = "P6\n200 200\n255\n";
  if (ppm.size() == header.size() + 200 * 200 * 3) {
    result.pixels.assign(ppm.begin() + static_cast<std::ptrdiff_t>(header.size()), ppm.end());
  }
  return result;
}

// The texts of N a user might type, valid and not, from a seeded generator.
class TextMaker {
 public:
  explicit TextMaker(std::mt19937& rng) : rng_(rng) {}

  std::string Next() {
    switch (Pick(14)) {
      case 0:
        return std::to_string(Between(1, 5000));  // an ordinary N
      case 1:
        return std::to_string(Between(1, 200));
      case 2:
        return Pick(20) == 0 ? std::to_string(Between(1000000, 3000000))  // huge, capped
                             : std::to_string(Between(5000, 100000));
      case 3:
        return OneOf({"0", "-0", "$0", "000", " 0", "%0"});  // 0 / 0
      case 4:
        return std::to_string(-Between(1, 2147483647));  // negative N: -0
      case 5:
        return OneOf({"-2147483648", "-$FFFFFFFF", "$FFFFFFFF", "$1F", "x10", "0X1f", "%101", "&17",
                      "+42", "\t-10", "  42", "0009"});
      case 6:
        return OneOf({"2147483648", "-2147483649", "4294967295", "$100000000",
                      "99999999999999999999", "2147483647 "});  // out of range
      case 7:
        return OneOf({"",    " ",   "\t",    "+",   "-",  "$",    "x",  "0x",   "%",    "&",
                      "--5", "1.5", "1,000", "1e3", "1A", "%102", "&8", "00x5", "$-10", "1 2"});
      case 8:
        return std::string(254, ' ') + std::to_string(Between(1, 9));  // 255 characters
      case 9:
        return std::string(255, ' ') + "5";  // 256: invalid
      case 10:
        return std::string(static_cast<std::size_t>(Between(256, 20000)),
                           OneOf({"9", "x", " ", "0"})[0]);  // very long
      case 11:
        return OneOf({"Пуск", "N= ", "Ѳ12", "١٢",
                      "12\xE2\x80\xAF"
                      "3",
                      "∞"});
      case 12:
        return Garbage(static_cast<int>(Between(1, 12)));
      default:
        return std::string(static_cast<std::size_t>(Between(0, 300)), '0') + "7";
    }
  }

  std::string Garbage(int length) {
    static const std::string kChars = "0123456789 -+$xX%&abcdefABCDEF.,e\t";
    std::string text;
    for (int i = 0; i < length; ++i) text += kChars[Pick(static_cast<int>(kChars.size()))];
    return text;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(rng_);
  }
  std::string OneOf(std::initializer_list<const char*> choices) {
    return *(choices.begin() + Pick(static_cast<int>(choices.size())));
  }

 private:
  std::mt19937& rng_;
};

class Monkey : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* seed_text = std::getenv("MCAREA_MONKEY_SEED");
    monkey_seed_ =
        seed_text ? static_cast<std::uint32_t>(std::strtoul(seed_text, nullptr, 10)) : 20261220u;
    std::printf("monkey seed %u (set MCAREA_MONKEY_SEED to vary it)\n", monkey_seed_);
    rng_.seed(monkey_seed_);

    estimation::ResetRandomSource();
    estimation::SetTickCountSource([this] {
      const std::uint32_t seed = static_cast<std::uint32_t>(rng_());
      if (!runs_.empty()) runs_.back().seed = seed;
      return seed;
    });
    gui::Application.CreateForm<TForm1>(Form1);
    Form1->Show();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == "Form1") window_ = w;
    }
    ASSERT_NE(window_, nullptr);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    button_ = qobject_cast<QPushButton*>(WidgetOf(Form1->Button1));
    edit_ = qobject_cast<QLineEdit*>(WidgetOf(Form1->Edit1));
    ASSERT_NE(button_, nullptr);
    ASSERT_NE(edit_, nullptr);

    // Every run the button starts is recorded around the stored handler; an error passes on to
    // the click delivery exactly as before.
    gui::TNotifyEvent handler = Form1->Button1->OnClick;
    Form1->Button1->OnClick = [this, handler](gui::TObject* sender) {
      runs_.push_back({Form1->Edit1->Text(), std::nullopt, false, {}});
      handler(sender);
      runs_.back().finished = true;
    };

    // Whatever error box opens is read and answered OK.
    answerer_ = std::make_unique<QTimer>();
    QObject::connect(answerer_.get(), &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      const QString text = box->text();
      const std::string first = text.left(text.indexOf('\n')).toStdString();
      if (runs_.empty()) {
        stray_dialogs_.push_back(first);
      } else {
        runs_.back().dialog = first;
      }
      QTest::keyClick(box, Qt::Key_Return);
    });
    answerer_->start(1);
  }

  void TearDown() override {
    answerer_.reset();
    gui::Application.ReleaseForms();
    Form1 = nullptr;
    estimation::SetTickCountSource(nullptr);
    estimation::ResetRandomSource();
  }

  QWidget* WidgetOf(const gui::TControl* control) const {
    return window_->childAt(control->Left() + 1, control->Top() + 1);
  }

  // One random thing a user could do at the window.
  void Act(TextMaker& texts) {
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window_;
    static const Qt::Key kKeys[] = {
        Qt::Key_Tab,    Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Escape,
        Qt::Key_Left,   Qt::Key_Right, Qt::Key_Home,   Qt::Key_End,    Qt::Key_Backspace,
        Qt::Key_Delete, Qt::Key_Up,    Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_1,
        Qt::Key_0,      Qt::Key_Minus, Qt::Key_Dollar, Qt::Key_X,      Qt::Key_F1};
    switch (texts.Pick(10)) {
      case 0:
      case 1:  // a new text for N, put in at once
        Form1->Edit1->SetText(texts.Next());
        break;
      case 2: {  // a short text typed into the edit
        const std::string text = texts.Next();
        // The test's key events exist for printable ASCII only; other texts are put in whole.
        const bool typable = std::all_of(
            text.begin(), text.end(), [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; });
        if (text.size() <= 24 && typable) {
          QTest::mouseClick(edit_, Qt::LeftButton, {}, QPoint(5, 5));
          QTest::keyClick(edit_, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(edit_, QString::fromStdString(text));
        }
        break;
      }
      case 3:  // a few characters typed wherever the focus is
        QTest::keyClicks(focus, QString::fromStdString(texts.Garbage(1 + texts.Pick(4))));
        break;
      case 4:
      case 5: {  // one key, sometimes with Shift or Control
        const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::NoModifier,
                                                   Qt::ShiftModifier, Qt::ControlModifier};
        QTest::keyClick(focus, kKeys[texts.Pick(std::size(kKeys))], modifiers[texts.Pick(4)]);
        break;
      }
      case 6: {  // a click or a double click anywhere in the window
        const QPoint at(texts.Pick(399), texts.Pick(304));
        QWidget* target = window_->childAt(at) ? window_->childAt(at) : window_;
        const QPoint local = target->mapFrom(window_, at);
        if (texts.Pick(8) == 0) {
          QTest::mouseDClick(target, Qt::LeftButton, {}, local);
        } else {
          QTest::mouseClick(target, Qt::LeftButton, {}, local);
        }
        break;
      }
      default:  // a click on the button
        QTest::mouseClick(button_, Qt::LeftButton, {},
                          QPoint(10 + texts.Pick(90), 5 + texts.Pick(20)));
        break;
    }
    QCoreApplication::processEvents();
    // The offscreen platform has no window manager: the error box itself must give the keyboard
    // back to the window when it closes. Where it did not, count it and carry on as one would.
    if (!QApplication::activeWindow()) {
      ++left_inactive_;
      window_->activateWindow();
      QCoreApplication::processEvents();
    }
  }

  // Every run so far ended as its text says it must, with the error box the rules give.
  void CheckRuns(std::size_t from) {
    ASSERT_TRUE(stray_dialogs_.empty()) << "an error box outside a run: " << stray_dialogs_[0];
    for (std::size_t i = from; i < runs_.size(); ++i) {
      const RunSeen& run = runs_[i];
      std::optional<std::int32_t> n;
      try {
        n = texts::StrToInt(run.text);
      } catch (const base::EConvertError&) {
      }
      const std::string shown = run.text.size() > 60 ? run.text.substr(0, 60) + "..." : run.text;
      if (!n) {
        ASSERT_EQ(run.dialog, "\"" + run.text + "\" is an invalid integer.") << shown;
        ASSERT_FALSE(run.seed) << shown;
      } else if (*n == 0) {
        ASSERT_EQ(run.dialog, "Invalid floating point operation.") << shown;
        ASSERT_TRUE(run.seed) << shown;
      } else {
        ASSERT_TRUE(run.finished) << shown << ": " << run.dialog;
        ASSERT_TRUE(run.dialog.empty()) << shown << ": " << run.dialog;
        ASSERT_TRUE(run.seed) << shown;
      }
      ASSERT_EQ(run.finished, run.dialog.empty()) << shown;
    }
  }

  // The window as stored, still answering, and showing what the batch front end shows.
  void CheckWindow() {
    ASSERT_NE(Form1, nullptr);
    ASSERT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->geometry(), QRect(238, 161, 399, 304));
    EXPECT_EQ(window_->windowTitle(), "Form1");
    EXPECT_EQ(button_->geometry(), QRect(48, 232, 113, 30));
    EXPECT_EQ(button_->text(), "Пуск");
    EXPECT_TRUE(button_->isEnabled());
    EXPECT_EQ(edit_->geometry().topLeft(), QPoint(265, 8));
    EXPECT_EQ(WidgetOf(Form1->Image1)->geometry(), QRect(16, 8, 200, 200));
    EXPECT_EQ(Form1->Label1->Caption(), "N= ");
    EXPECT_EQ(Form1->Label2->Caption(), "S= ");
    EXPECT_EQ(Form1->Label3->Left(), 285);
    EXPECT_EQ(Form1->Label3->Top(), 68);
    EXPECT_EQ(left_inactive_, 0) << "actions after which the window had lost the keyboard";
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == button_ || focus == edit_)
        << "the focus left the button and the edit: "
        << (focus ? focus->metaObject()->className() : "nothing") << ", active window "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                         : "none");

    const RunSeen* last_good = nullptr;
    for (const RunSeen& run : runs_) {
      if (run.finished) last_good = &run;
    }
    if (!last_good) {
      EXPECT_EQ(Form1->Label3->Caption(), "Label3");
    } else {
      const BatchResult batch = RunBatch(last_good->text, *last_good->seed);
      ASSERT_EQ(batch.exit_code, 0) << last_good->text;
      EXPECT_EQ(Form1->Label3->Caption(), batch.caption) << "last good run: " << last_good->text;
    }

    if (runs_.empty()) return;
    // The picture is the last run's, good or not: the batch front end writes it either way.
    const RunSeen& last = runs_.back();
    const BatchResult batch = RunBatch(last.text, last.seed.value_or(1));
    ASSERT_EQ(batch.exit_code, last.finished ? 0 : 1);
    ASSERT_FALSE(batch.pixels.empty());
    const picture::TBitmap* bitmap = Form1->Image1->Bitmap();
    ASSERT_NE(bitmap, nullptr);
    const QImage painted = WidgetOf(Form1->Image1)->grab().toImage();
    int differing = 0, unpainted = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        const std::uint8_t* rgb = &batch.pixels[static_cast<std::size_t>((y * 200 + x) * 3)];
        const std::uint32_t want = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
        differing += bitmap->Pixel(x, y) != want;
        unpainted += (painted.pixel(x, y) & 0xFFFFFFu) != want;
      }
    }
    EXPECT_EQ(differing, 0) << "picture differs from the batch front end for " << last.text;
    EXPECT_EQ(unpainted, 0) << "the window shows another picture than it holds";
  }

  std::uint32_t monkey_seed_ = 0;
  std::mt19937 rng_;
  QWidget* window_ = nullptr;
  QPushButton* button_ = nullptr;
  QLineEdit* edit_ = nullptr;
  std::unique_ptr<QTimer> answerer_;
  std::vector<RunSeen> runs_;
  std::vector<std::string> stray_dialogs_;
  int left_inactive_ = 0;
};

TEST_F(Monkey, RandomKeysClicksAndTextsLeaveTheWindowIntactAndRight) {
  TextMaker texts(rng_);
  constexpr int kActions = 4000;
  constexpr int kCheckEvery = 1000;
  std::size_t checked = 0;
  for (int step = 1; step <= kActions; ++step) {
    Act(texts);
    if (step % kCheckEvery == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckRuns(checked));
      checked = runs_.size();
      ASSERT_NO_FATAL_FAILURE(CheckWindow());
    }
  }
  std::size_t good = 0, failed = 0;
  for (const RunSeen& run : runs_) (run.finished ? good : failed) += 1;
  std::printf("%d actions, %zu runs: %zu good, %zu ended in the error box\n", kActions,
              runs_.size(), good, failed);
  EXPECT_GT(good, 100u);
  EXPECT_GT(failed, 100u);

  // Still answering: one more run after all that.
  Form1->Edit1->SetText("1000");
  QTest::mouseClick(button_, Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(CheckRuns(checked));
  ASSERT_TRUE(runs_.back().finished);
  CheckWindow();
}

// The offscreen platform says on every resize of a label that it cannot pass on size hints.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains("propagateSizeHints")) return;
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietOffscreenNotes);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new WidgetSetEnvironment);  // gtest takes ownership
  return RUN_ALL_TESTS();
}
