/*
 * Holds the text that reports are made of to exact literals: JSON strings, text shown on a
 * terminal, JSON numbers, and the report object built from a study::Run. The string and number
 * tests go through tables of inputs and expected text, while the report test fills in a few fields
 * and leaves the others at their defaults. Key order and spacing count too, since the whole object
 * is compared as one string.
 */
#include "cli/json_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {

struct EscapeCase {
  const char* what;
  // A std::string rather than a char pointer, so that a case can hold a NUL; such a case has to
  // give its length, or the string would end at the NUL.
  std::string bytes;
  std::string json;
};

// Each ill-formed sequence gives one U+FFFD per maximal subpart, as conforming decoders do, so
// a script sees the same replacement characters it would get from decoding the bytes itself.
TEST(JsonString, EscapesControlsAndReplacesIllFormedUtf8) {
  // How many replacements appear depends on how far a sequence could still have been valid. F0 9F
  // 98 is a proper start of a four-byte character, so its three bytes give one U+FFFD; after E0
  // only A0 to BF may follow, so in E0 80 AF each byte fails alone and gives three. Literals such
  // as "\xe2\x82" "1" are split because a hex escape would otherwise swallow the digit after it.
  const EscapeCase cases[] = {
      {"plain", "1000", R"("1000")"},
      {"empty", "", R"("")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"short escapes", "\n\r\t", R"("\n\r\t")"},
      {"other C0 controls", std::string("\x01\x08\x0c\x1b\x1f", 5),
       R"("\u0001\u0008\u000c\u001b\u001f")"},
      {"NUL inside",
       std::string("1\0"
                   "2",
                   3),
       R"("1\u00002")"},
      {"DEL and C1 controls", "\x7f\xc2\x80\xc2\x9b\xc2\x9f", R"("\u007f\u0080\u009b\u009f")"},
      {"line separators", "\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"valid multibyte kept", "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"highest code point", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
      {"lone continuation", "\x80x", R"("\ufffdx")"},
      {"impossible bytes", "\xc0\xc1\xf5\xff", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"overlong two-byte", "\xc0\xaf", R"("\ufffd\ufffd")"},
      {"overlong three-byte", "\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
      {"surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"truncated three-byte",
       "\xe2\x82"
       "1",
       R"("\ufffd1")"},
      {"truncated four-byte at end", "\xf0\x9f\x98", R"("\ufffd")"},
      {"truncated two-byte at end", "7\xc3", R"("7\ufffd")"},
      {"lead then lead", "\xe2\xe2\x82\xac", "\"\\ufffd\xe2\x82\xac\""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(cli::JsonString(c.bytes), c.json) << c.what;
  }
}

// On a terminal the same characters are escaped, nothing else: quotes and backslashes stay, and
// an ill-formed sequence shows as the replacement character itself.
TEST(TerminalText, EscapesWhatATerminalWouldActOn) {
  EXPECT_EQ(cli::TerminalText("\"42 \" is\\"), "\"42 \" is\\");
  // ESC ] 0 ; starts a window title command and BEL ends it; with both escaped, the text between
  // is merely printed.
  EXPECT_EQ(cli::TerminalText("\x1b]0;x\x07"), R"(\u001b]0;x\u0007)");
  EXPECT_EQ(cli::TerminalText("a\nb\r\t\x7f\xc2\x9b"), R"(a\nb\r\t\u007f\u009b)");
  // 9B is a continuation byte with no lead and C3 a lead with nothing after it, so each gives its
  // own U+FFFD, here as the bytes EF BF BD.
  EXPECT_EQ(cli::TerminalText("\x9b\xc3"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(cli::TerminalText("\xe6\x97\xa5\xc3\xa9"), "\xe6\x97\xa5\xc3\xa9");
}

// The shortest digits that read back as the same double, as plain decimals from 10^-6 to 10^21.
TEST(JsonNumber, ShortestRoundTripAndNullForNonFinite) {
  // The pairs 1e-6 and 1e-7, and 1e20 and 1e21, stand on either side of the switches to exponent
  // form, whose exponent has at least two digits.
  const std::pair<double, const char*> cases[] = {
      {1.044, "1.044"},
      {0.1 + 0.2, "0.30000000000000004"},
      {2, "2"},
      {-0.0, "-0"},
      {0.0001, "0.0001"},
      {-0.000342, "-0.000342"},
      {1e-6, "0.000001"},
      {1e-7, "1e-07"},
      {-2.5e-9, "-2.5e-09"},
      {1000000, "1000000"},
      {123456.5, "123456.5"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {9.999953433871248e-05, "0.00009999953433871248"},
      {-0.9999, "-0.9999"},
      {0.022051995, "0.022051995"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(cli::JsonNumber(value), text);
    // -0.0 == 0.0 holds, so the sign of -0 is checked by the text comparison alone.
    EXPECT_EQ(std::stod(text), value) << text;  // reads back as the same double
  }
  // JSON has no literal for infinity or NaN.
  EXPECT_EQ(cli::JsonNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(cli::JsonNumber(std::nan("")), "null");
}

TEST(ReportJson, AbsentValuesAreNullAndTheErrorIsAnObject) {
  study::Run report;
  report.n_text = "x";
  report.seconds = 0.5;
  report.status = base::Error{"EConvertError", "\"x\" is an invalid integer."};
  EXPECT_EQ(cli::ReportJson(report),
            R"({"format":2,"N":"x","N_value":null,"M":null,"S":null,"S_value":null,"seed":null,)"
            R"("standard_error":null,"ci95_low":null,"ci95_high":null,"deviation":null,)"
            R"("cells_hit":null,"seconds":0.5,"threads":1,)"
            R"("error":{"class":"EConvertError","message":"\"x\" is an invalid integer."},)"
            R"("picture_error":null,"study_error":null})");
  // A picture error is passed beside the report, not stored in it; only the tail of the object is
  // compared here.
  const base::Error picture_error{"PictureWriteError", "cannot write p.png: Is a directory"};
  EXPECT_TRUE(
      cli::ReportJson(report, picture_error)
          .ends_with(
              R"("picture_error":{"class":"PictureWriteError","message":"cannot write p.png: Is a directory"},)"
              R"("study_error":null})"));
}

}  // namespace
