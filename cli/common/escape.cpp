#include "cli/common/escape.h"

#include <cstdint>

#include "cli/common/utf8.h"

namespace cli {

namespace {

// \u followed by four hex digits: every code point escaped here lies below U+10000.
void AppendEscaped(std::string& out, std::uint32_t code_point) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code_point >> shift) & 0xFu];
}

// Valid UTF-8 kept, each ill-formed sequence one U+FFFD, controls escaped; for JSON also the
// quote, the backslash and the replacement character written as escapes.
std::string EscapeText(std::string_view bytes, bool json) {
  std::string out;
  while (!bytes.empty()) {
    std::size_t bad = 0;
    const std::size_t length = WellFormedLength(bytes, bad);
    if (length == 0) {
      out += json ? "\\ufffd" : "\xef\xbf\xbd";
      bytes.remove_prefix(bad);
      continue;
    }
    const std::string_view sequence = bytes.substr(0, length);
    const std::uint32_t c = CodePoint(sequence);
    if (json && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (IsControl(c) || c == 0x2028 || c == 0x2029) {
      // C0 and C1 controls could steer a terminal; the line separators end lines for some readers.
      AppendEscaped(out, c);
    } else {
      out += sequence;
    }
    bytes.remove_prefix(length);
  }
  return out;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  return '"' + EscapeText(bytes, true) + '"';
}

std::string TerminalText(std::string_view bytes) {
  return EscapeText(bytes, false);
}

}  // namespace cli
