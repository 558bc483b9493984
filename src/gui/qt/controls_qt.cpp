// The Qt widget set's window and controls.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "gui/widget_set.h"
#include "picture/bitmap.h"

namespace gui::ws {
namespace {

// How a Qt control shows its widget to the window (for the tab order).
class QtWidgetHolder {
 public:
  virtual ~QtWidgetHolder() = default;
  virtual QWidget* Widget() const = 0;
};

template <class W>
class QtControl : public NativeControl, public QtWidgetHolder {
 public:
  explicit QtControl(std::unique_ptr<W> widget) : widget_(std::move(widget)) {}
  void SetBounds(const Bounds& b) override {
    widget_->setGeometry(b.left, b.top, b.width, b.height);
  }
  void SetText(const std::string& text) override { widget_->setText(QString::fromStdString(text)); }
  std::string Text() const override { return widget_->text().toStdString(); }
  Extent PreferredExtent() const override {
    const QSize size = widget_->sizeHint();
    return {size.width(), size.height()};
  }
  void SetFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
  bool Focused() const override { return widget_->hasFocus(); }
  void Invalidate() override { widget_->update(); }
  QWidget* Widget() const override { return widget_.get(); }

 protected:
  std::unique_ptr<W> widget_;
};

class FormWidget : public QWidget {
 public:
  explicit FormWidget(std::function<void()> on_close) : on_close_(std::move(on_close)) {}
  void setText(const QString& text) { setWindowTitle(text); }
  QString text() const { return windowTitle(); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (on_close_) on_close_();
  }

 private:
  std::function<void()> on_close_;
};

// The window stands where its definition puts it; only where that place does not fit the screen
// (a large scale factor on a small screen makes the window larger than the room right of and
// below it) is it moved onto the screen, no further than it takes, its top-left corner first.
void KeepOnScreen(QWidget& window) {
  const QRect placed = window.geometry();
  const QScreen* screen = QGuiApplication::screenAt(placed.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  if (room.contains(placed)) return;
  QRect moved = placed;
  moved.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
  moved.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
  window.setGeometry(moved);
}

class QtWindow : public NativeWindow {
 public:
  explicit QtWindow(std::function<void()> on_close)
      : widget_(std::make_unique<FormWidget>(std::move(on_close))) {}
  void SetBounds(const Bounds& b) override {
    widget_->setGeometry(b.left, b.top, b.width, b.height);
  }
  void SetText(const std::string& text) override { widget_->setText(QString::fromStdString(text)); }
  std::string Text() const override { return widget_->text().toStdString(); }
  Extent PreferredExtent() const override { return {widget_->width(), widget_->height()}; }
  void SetFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
  bool Focused() const override { return widget_->isActiveWindow(); }
  void Invalidate() override { widget_->update(); }
  void Show() override {
    KeepOnScreen(*widget_);
    widget_->show();
    widget_->activateWindow();
  }
  void Close() override { widget_->close(); }
  void SetTabOrder(const std::vector<NativeControl*>& order) override {
    for (std::size_t i = 1; i < order.size(); ++i) {
      QWidget::setTabOrder(WidgetOf(*order[i - 1]), WidgetOf(*order[i]));
    }
  }
  QWidget* Widget() const { return widget_.get(); }

 private:
  static QWidget* WidgetOf(NativeControl& control) {
    return dynamic_cast<QtWidgetHolder&>(control).Widget();
  }
  std::unique_ptr<FormWidget> widget_;
};

QWidget* WidgetOf(NativeWindow& window) {
  return static_cast<QtWindow&>(window).Widget();
}

template <class W>
std::unique_ptr<NativeControl> Wrap(std::unique_ptr<W> widget) {
  return std::make_unique<QtControl<W>>(std::move(widget));
}

class ImageWidget : public QWidget {
 public:
  ImageWidget(QWidget* parent, std::function<const picture::TBitmap*()> picture)
      : QWidget(parent), picture_(std::move(picture)) {}
  void setText(const QString&) {}
  QString text() const { return {}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const picture::TBitmap* bitmap = picture_();
    if (!bitmap) return;  // no picture yet: the window's background shows through
    // The scale factor is a whole number (the widget set rounds it down): each raster pixel
    // becomes a k x k block of device pixels, none doubled more than another, none blurred.
    const int k = std::max(1, static_cast<int>(devicePixelRatioF()));
    QImage image(bitmap->Width() * k, bitmap->Height() * k, QImage::Format_RGB32);
    if (image.isNull()) return;  // more than the toolkit can hold: nothing to show
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        line[x] = 0xFF000000u | bitmap->Pixel(x / k, y / k);
      }
    }
    image.setDevicePixelRatio(k);
    QPainter(this).drawImage(0, 0, image);
  }

 private:
  std::function<const picture::TBitmap*()> picture_;
};

}  // namespace

std::unique_ptr<NativeWindow> CreateFormWindow(std::function<void()> on_close) {
  return std::make_unique<QtWindow>(std::move(on_close));
}

std::unique_ptr<NativeControl> CreateButton(NativeWindow& parent, std::function<void()> on_click) {
  auto button = std::make_unique<QPushButton>(WidgetOf(parent));
  // A focused button is the default button: Enter clicks it as Space does.
  button->setAutoDefault(true);
  QObject::connect(button.get(), &QPushButton::clicked,
                   [on_click = std::move(on_click)]() noexcept {
                     // The handler reports its own errors; nothing may unwind through the toolkit's
                     // frames.
                     try {
                       on_click();
                     } catch (...) {
                       std::terminate();
                     }
                   });
  return Wrap(std::move(button));
}

std::unique_ptr<NativeControl> CreateEdit(NativeWindow& parent) {
  auto edit = std::make_unique<QLineEdit>(WidgetOf(parent));
  edit->setMaxLength(std::numeric_limits<int>::max());
  return Wrap(std::move(edit));
}

std::unique_ptr<NativeControl> CreateLabel(NativeWindow& parent) {
  auto label = std::make_unique<QLabel>(WidgetOf(parent));
  label->setTextFormat(Qt::PlainText);
  label->setFocusPolicy(Qt::NoFocus);
  return Wrap(std::move(label));
}

std::unique_ptr<NativeControl> CreateImage(NativeWindow& parent,
                                           std::function<const picture::TBitmap*()> picture) {
  auto image = std::make_unique<ImageWidget>(WidgetOf(parent), std::move(picture));
  image->setFocusPolicy(Qt::NoFocus);
  return Wrap(std::move(image));
}

}  // namespace gui::ws
