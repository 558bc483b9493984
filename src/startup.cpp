// What the runtime does before the program entry: the locale's decimal separator is read once,
// and the text of S uses it from then on. The entry itself makes only its three calls.
#include "platform/locale_separator.h"
#include "texts/number_texts.h"

namespace {

// Constructed during static initialisation of the executable, before main. The separator's
// storage is a function-local static, so it exists whatever order this runs in.
const struct ReadLocaleAtStartup {
  ReadLocaleAtStartup() { texts::SetDecimalSeparator(platform::LocaleDecimalSeparator()); }
} read_locale_at_startup;

}  // namespace
