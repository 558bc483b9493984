// Reading N: any byte string either gives the value the plain second reading gives, or raises
// EConvertError whose message quotes the text exactly, and nothing else ever happens.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "plain_str_to_int.h"
#include "texts/number_texts.h"

namespace {

[[noreturn]] void Fail(const std::string& text, const std::string& what) {
  std::fprintf(stderr, "reading N of %zu bytes: %s\n", text.size(), what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 300) return -1;  // the runs stay near the 255-character limit, not far beyond
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> expected = fuzz::PlainStrToInt(text);
  try {
    const std::int32_t value = texts::StrToInt(text);
    if (!expected) Fail(text, "accepted as " + std::to_string(value) + ", expected invalid");
    if (value != *expected) {
      Fail(text, "read as " + std::to_string(value) + ", expected " + std::to_string(*expected));
    }
  } catch (const base::EConvertError& e) {
    if (expected) Fail(text, "rejected, expected " + std::to_string(*expected));
    if (e.Message() != "\"" + text + "\" is an invalid integer") {
      Fail(text, "message does not quote the text exactly: " + e.Message());
    }
  }
  return 0;
}
