#include <langinfo.h>
#include <locale.h>

#include "platform/locale_separator.h"

namespace platform {

std::string LocaleDecimalSeparator() {
  // The user's numeric locale as the environment names it (LC_ALL, LC_NUMERIC, LANG), read
  // without changing the process's own; where its files are missing, the full stop.
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return ".";
  const char* point = nl_langinfo_l(RADIXCHAR, user);
  std::string separator = point != nullptr && *point != '\0' ? point : ".";
  freelocale(user);
  return separator;
}

}  // namespace platform
