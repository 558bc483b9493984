#include <windows.h>

#include <string>

#include "platform/locale_separator.h"

namespace platform {

namespace {

// The locale answers in the ANSI code page; the rest of the program speaks UTF-8.
std::string AnsiCharacterToUtf8(const char* text, int length) {
  wchar_t wide[2] = {};
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, text, length, wide, 2);
  if (wide_length <= 0) return {};
  char utf8[8] = {};
  const int utf8_length = WideCharToMultiByte(CP_UTF8, 0, wide, wide_length, utf8,
                                              static_cast<int>(sizeof utf8), nullptr, nullptr);
  if (utf8_length <= 0) return {};
  return std::string(utf8, static_cast<std::size_t>(utf8_length));
}

}  // namespace

std::string LocaleDecimalSeparator() {
  char buffer[8] = {};
  const int length = GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, buffer, sizeof buffer);
  // The count includes the terminating zero; only the first character is the separator.
  if (length < 2) return ".";
  const int lead = IsDBCSLeadByte(static_cast<BYTE>(buffer[0])) && buffer[1] != '\0' ? 2 : 1;
  const std::string separator = AnsiCharacterToUtf8(buffer, lead);
  return separator.empty() ? std::string(".") : separator;
}

}  // namespace platform
