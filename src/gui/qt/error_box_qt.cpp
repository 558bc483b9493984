// The Qt widget set's error box.
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QWidget>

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

}  // namespace

DialogChoice ShowErrorBox(const std::string& caption, const std::string& text) {
  OkFirstStyle style;  // outlives the box, which does not own it
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setIcon(QMessageBox::Critical);
  // The message may hold the user's own text: never markup.
  box.setTextFormat(Qt::PlainText);
  // A plain label does not break at a lone carriage return; the text itself keeps them.
  box.setText(QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(cancel);
  if (auto* buttons = box.findChild<QDialogButtonBox*>()) buttons->setStyle(&style);
  // Without a window manager nothing gives the keyboard back to the window the box interrupted.
  const QPointer<QWidget> interrupted = QApplication::activeWindow();
  box.exec();
  if (interrupted) interrupted->activateWindow();
  return box.clickedButton() == ok ? DialogChoice::Ok : DialogChoice::Cancel;
}

}  // namespace gui::ws
