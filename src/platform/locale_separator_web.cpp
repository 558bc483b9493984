#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/locale_separator.h"

namespace platform {
namespace {

// The decimal separator of the browser's language, as its number formatting writes 1.5.
// clang-format off
EM_JS(char*, ReadPageDecimalSeparator, (), {
  var point = ".";
  try {
    var parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
    for (var i = 0; i < parts.length; ++i) {
      if (parts[i].type === "decimal" && parts[i].value.length > 0) point = parts[i].value;
    }
  } catch (e) {
  }
  var size = lengthBytesUTF8(point) + 1;
  var text = _malloc(size);
  stringToUTF8(point, text, size);
  return text;
});
// clang-format on

}  // namespace

std::string LocaleDecimalSeparator() {
  const std::unique_ptr<char, decltype(&std::free)> point(ReadPageDecimalSeparator(), &std::free);
  if (!point || !*point) return ".";
  return point.get();
}

}  // namespace platform
