// The Qt widget set's error box.
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gui/widget_set.h"

namespace gui::ws {
namespace {

// Desktop themes order dialog buttons their own way (some put Cancel first); the error box
// always reads "&OK" then "Cancel".
class OkFirstStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_DialogButtonLayout) return QDialogButtonBox::WinLayout;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// The message, shown whole: lines break between words and, where a word is longer than a line
// (the user's text of N can be one long word), inside it. The box's own label only breaks
// between words, and a long word then runs past the screen's edge.
//
// The toolkit, breaking a line inside a word, first looks for the word's end: over a text of one
// long word that makes the layout quadratic in its length (a 300,000-character word took most of
// a minute). So each line is laid out alone, from a stretch of the text only a little longer
// than the line before; a stretch that the line fills whole is doubled and laid out again, so
// every line ends where a layout of the whole text would end it.
class MessageText : public QWidget {
 public:
  MessageText(QString text, int widest) : text_(std::move(text)), widest_(widest) {
    text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setObjectName(QStringLiteral("mcarea_message_text"));
  }

  QSize sizeHint() const override {
    const int width = std::min(NaturalWidth(), widest_);
    return {width, heightForWidth(width)};
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const std::vector<Line>& lines = LinesFor(width);
    return lines.empty() ? 0 : static_cast<int>(std::ceil(lines.back().top + lines.back().height));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect exposed = event->rect();
    for (const Line& line : LinesFor(width())) {
      if (line.top + line.height < exposed.top() || line.top > exposed.bottom() + 1) continue;
      QTextLayout layout(text_.mid(line.start, line.length), font());
      layout.setTextOption(kWrap);
      layout.beginLayout();
      QTextLine laid = layout.createLine();
      laid.setLineWidth(std::max(width(), 1));
      layout.endLayout();
      layout.draw(&painter, QPointF(0, line.top));
    }
  }

 private:
  static inline const QTextOption kWrap = [] {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
  }();
  struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    double top = 0;
    double height = 0;
  };

  // The lines of the text at `width` pixels, kept for the last width asked for.
  const std::vector<Line>& LinesFor(int width) const {
    if (width == laid_width_) return lines_;
    lines_.clear();
    laid_width_ = width;
    const qsizetype end = text_.size();
    qsizetype stretch = 64;
    double top = 0;
    for (qsizetype start = 0; start < end;) {
      for (;;) {
        const qsizetype taken = std::min(stretch, end - start);
        QTextLayout layout(text_.mid(start, taken), font());
        layout.setTextOption(kWrap);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(std::max(width, 1));
        layout.endLayout();
        const qsizetype length = line.textLength();
        if (length < taken || start + taken == end) {
          lines_.push_back({start, std::max<qsizetype>(length, 1), top, line.height()});
          top += line.height();
          start += lines_.back().length;
          stretch = std::max<qsizetype>(64, 2 * length + 16);
          break;
        }
        stretch *= 2;
      }
    }
    return lines_;
  }
  // The width the text takes when only its own line breaks end its lines.
  int NaturalWidth() const {
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(1e7);
      widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(widest));
  }

  QString text_;
  int widest_;
  mutable int laid_width_ = -1;
  mutable std::vector<Line> lines_;
};

// Puts the message widget where the box's label stands; the label keeps the text (the box's
// text() is the message as given) but no longer shows.
void ShowMessageWhole(QMessageBox& box, const QString& text) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!label || !grid) return;
  const int index = grid->indexOf(label);
  if (index < 0) return;
  int row = 0, column = 0, rows = 1, columns = 1;
  grid->getItemPosition(index, &row, &column, &rows, &columns);
  const QScreen* screen = QApplication::primaryScreen();
  const QSize room = screen ? screen->availableGeometry().size() : QSize(800, 600);
  // Room for the icon, the margins and the frame beside the text, and above and below it for
  // the caption and the buttons.
  const int widest = std::clamp(room.width() - 160, 100, 600);
  const int tallest = std::max(room.height() - 160, 100);
  auto* message = new MessageText(text, widest);  // owned by the box
  message->setFont(label->font());
  // The box takes its width from here: the text's own width, at most the widest line allowed.
  const int width = message->sizeHint().width();
  message->setMinimumWidth(width);
  label->hide();
  if (message->heightForWidth(width) <= tallest) {
    grid->addWidget(message, row, column, rows, columns);
    return;
  }
  // Taller than the screen: the text scrolls, the box and its buttons stay on the screen.
  auto* area = new QScrollArea;  // owned by the box
  area->setObjectName(QStringLiteral("mcarea_message_area"));
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->setWidgetResizable(true);
  area->setWidget(message);
  area->setFixedSize(width + area->verticalScrollBar()->sizeHint().width(), tallest);
  grid->addWidget(area, row, column, rows, columns);
}

// The box, centred over the window it belongs to once it has its final size: the toolkit
// centres a dialog before a message box sizes itself to its text, which leaves it off centre.
class ErrorBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    const QWidget* owner = parentWidget();
    if (!owner) return;
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(owner->geometry().center());
    // On the owner's screen, a window manager's frame (as wide as the owner's) included.
    const QRect outer = owner->frameGeometry(), inner = owner->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (const QScreen* screen = owner->screen()) {
      const QRect room = screen->availableGeometry().marginsRemoved(frame);
      placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() - width() + 1)));
      placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() - height() + 1)));
    }
    setGeometry(placed);
  }
};

// The window the box interrupts: the active one, or else (no window manager gives a window the
// focus) the visible main window. The box belongs to it, so that it is placed over it and a
// window manager keeps it above it; without one (an error at start-up) it is the screen's.
QWidget* InterruptedWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  const QWidgetList windows = QApplication::topLevelWidgets();
  const auto shown = std::find_if(windows.begin(), windows.end(), [](const QWidget* window) {
    return window->isVisible() && window->windowType() == Qt::Window;
  });
  return shown == windows.end() ? nullptr : *shown;
}

}  // namespace

DialogChoice ShowErrorBox(const std::string& caption, const std::string& text) {
  OkFirstStyle style;  // outlives the box, which does not own it
  // Without a window manager nothing gives the keyboard back to the window the box interrupted.
  const QPointer<QWidget> interrupted = InterruptedWindow();
  ErrorBox box(interrupted);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setIcon(QMessageBox::Critical);
  // The message may hold the user's own text: never markup.
  box.setTextFormat(Qt::PlainText);
  // A plain label does not break at a lone carriage return; the text itself keeps them.
  const QString shown = QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setText(shown);
  ShowMessageWhole(box, shown);
  QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(cancel);
  if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setStyle(&style);
  box.exec();
  if (interrupted) interrupted->activateWindow();
  return box.clickedButton() == ok ? DialogChoice::Ok : DialogChoice::Cancel;
}

}  // namespace gui::ws
