#include "cli/json_report.h"

#include <charconv>
#include <cmath>

namespace cli {

namespace {

// \u followed by four hex digits: every code point escaped here lies below U+10000.
void AppendEscaped(std::string& out, std::uint32_t code_point) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code_point >> shift) & 0xFu];
}

// The length of the well-formed UTF-8 sequence at the start of bytes, or 0 with `bad` set to the
// number of bytes that form its maximal ill-formed subpart (at least 1).
std::size_t WellFormedLength(std::string_view bytes, std::size_t& bad) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range allowed for the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const bool in_range =
        i < bytes.size() && byte(i) >= (i == 1 ? low : 0x80) && byte(i) <= (i == 1 ? high : 0xBF);
    if (!in_range) {
      bad = i;
      return 0;
    }
  }
  return length;
}

std::uint32_t CodePoint(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
    case 3:
      return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    default:
      return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
             (byte(3) & 0x3Fu);
  }
}

void AppendOptional(std::string& out, const char* key, const std::optional<std::string>& json) {
  out += ",\"";
  out += key;
  out += "\":";
  out += json ? *json : "null";
}

template <typename T>
std::optional<std::string> IntegerJson(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

std::optional<std::string> NumberJson(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return JsonNumber(*value);
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  while (!bytes.empty()) {
    std::size_t bad = 0;
    const std::size_t length = WellFormedLength(bytes, bad);
    if (length == 0) {
      out += "\\ufffd";
      bytes.remove_prefix(bad);
      continue;
    }
    const std::string_view sequence = bytes.substr(0, length);
    const std::uint32_t c = CodePoint(sequence);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      // C0 and C1 controls could steer a terminal; the line separators end lines for some readers.
      AppendEscaped(out, c);
    } else {
      out += sequence;
    }
    bytes.remove_prefix(length);
  }
  out += '"';
  return out;
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string ReportJson(const RunReport& r) {
  std::string out = "{\"N\":" + JsonString(r.n_text);
  AppendOptional(out, "N_value", IntegerJson(r.n_value));
  AppendOptional(out, "M", IntegerJson(r.m));
  AppendOptional(out, "S", r.s_text ? std::optional(JsonString(*r.s_text)) : std::nullopt);
  AppendOptional(out, "S_value", NumberJson(r.s_value));
  AppendOptional(out, "seed", IntegerJson(r.seed));
  AppendOptional(out, "standard_error", NumberJson(r.standard_error));
  AppendOptional(out, "seconds", JsonNumber(r.seconds));
  AppendOptional(out, "threads", std::to_string(r.threads));
  std::optional<std::string> error;
  if (r.error) {
    error = "{\"class\":" + JsonString(r.error->class_name) +
            ",\"message\":" + JsonString(r.error->message) + "}";
  }
  AppendOptional(out, "error", error);
  out += '}';
  return out;
}

}  // namespace cli
