#include <cstdlib>
#include <memory>

#include "platform/locale_separator.h"

// From platform_web.js: the browser's language's decimal separator, in memory the caller frees.
extern "C" char* mcarea_page_decimal_separator();

namespace platform {

std::string LocaleDecimalSeparator() {
  const std::unique_ptr<char, decltype(&std::free)> point(mcarea_page_decimal_separator(),
                                                          &std::free);
  if (!point || !*point) return ".";
  return point.get();
}

}  // namespace platform
