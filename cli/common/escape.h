#pragma once

#include <string>
#include <string_view>

namespace cli {

// A JSON string literal of any bytes: valid UTF-8 is kept, each ill-formed sequence becomes one
// U+FFFD (maximal subparts, as decoders replace them), and control characters are escaped, so
// that the result is valid JSON and prints safely on a terminal.
std::string JsonString(std::string_view bytes);

// The same text for a terminal, without the quotes: controls and line separators escaped as
// JsonString escapes them, each ill-formed sequence shown as U+FFFD.
std::string TerminalText(std::string_view bytes);

}  // namespace cli
