#include <QLocale>
#include <QString>

#include "platform/locale_separator.h"

namespace platform {

std::string LocaleDecimalSeparator() {
  // Qt carries its own locale tables, so this works even where the C library has no locale
  // files for the user's language (a fresh machine has only C and POSIX).
  const QString point = QLocale::system().decimalPoint();
  if (point.isEmpty()) return ".";
  return point.toStdString();
}

}  // namespace platform
