/*
 * Holds plot::ParseOptions to its contract from both ends: good command lines must come back as
 * settings, bad ones as a usage error with an exact message. The result converts to bool, and
 * where a test goes on to several fields or to Failure() it checks that first. The refusals sit in
 * one table, a row for each command line.
 */
#include "plot/plot_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(PlotOptions, ReadsEveryOption) {
  // A value may follow its option as the next argument or after '='. Only the first '=' splits, so
  // "--title=N = 5" gives the title "N = 5". A lone "-" counts as INPUT, not as an option, and
  // h.PNG is a PNG despite its capitals.
  const auto options = plot::ParseOptions({"--histogram", "--title=N = 5", "--size", "1280x720",
                                           "--scale", "3", "--points=100000", "-", "h.PNG"});
  ASSERT_TRUE(options) << options.Failure().message;
  EXPECT_TRUE(options->histogram);
  EXPECT_EQ(options->title, "N = 5");
  EXPECT_EQ(options->Size(), QSize(1280, 720));
  EXPECT_EQ(options->Scale(), 3);
  EXPECT_EQ(options->points, 100000);
  EXPECT_EQ(options->input, "-");
  EXPECT_TRUE(options->png);
  const auto plain = plot::ParseOptions({"t.csv", "c.svg"});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Size(), QSize(960, 540));
  EXPECT_FALSE(plain->png);
  // After "--" a leading dash no longer makes an option: -odd.csv is INPUT and --c.svg is OUTPUT.
  const auto odd = plot::ParseOptions({"--", "-odd.csv", "--c.svg"});
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->output, "--c.svg");
  // --help and --version win over everything but each other's order, before "--" only.
  EXPECT_TRUE(plot::ParseOptions({"x", "--bogus", "--help"})->help);
  EXPECT_TRUE(plot::ParseOptions({"-V"})->version);
  // Here -h is taken as the value of --title, so it asks for no help.
  EXPECT_FALSE(plot::ParseOptions({"--title", "-h", "-", "a.svg"})->help);
  EXPECT_FALSE(plot::ParseOptions({"--", "-h", "a.svg"})->help);
}

// Every usage error says why.
TEST(PlotOptions, RefusesWithTheReason) {
  // Messages are compared whole, so their wording and ranges are part of the contract. The PNG
  // limit holds for the scaled size: 4000 x 3 = 12000 pixels is over 10000, though 4000 and 3 are
  // each within their own range.
  const struct {
    Args args;
    std::string reason;
  } cases[] = {
      {{}, "INPUT and OUTPUT are both needed"},
      {{"t.csv"}, "INPUT and OUTPUT are both needed"},
      {{"a", "b.svg", "c.svg"}, "one INPUT and one OUTPUT only, not 3 files"},
      {{"a", "b.jpg"}, "OUTPUT b.jpg does not end in .svg or .png"},
      {{"a", ".svg"}, "OUTPUT .svg does not end in .svg or .png"},
      {{"--bogus", "a", "b.svg"}, "unknown option --bogus"},
      {{"-x", "a", "b.svg"}, "unknown option -x"},
      {{"--histogram", "--histogram", "a", "b.svg"}, "--histogram is given twice"},
      {{"--title", "x", "--title=y", "a", "b.svg"}, "--title is given twice"},
      {{"--histogram=1", "a", "b.svg"}, "--histogram takes no value"},
      {{"--version=1", "a", "b.svg"}, "unknown option --version"},
      {{"a", "b.svg", "--title"}, "--title needs a value"},
      {{"--size", "100x100", "a", "b.png"}, "--size '100x100': width: out of range (200 ... 4000)"},
      {{"--size", "960", "a", "b.png"}, "--size '960': not a size WxH"},
      {{"--size", "0960x540", "a", "b.png"},
       "--size '0960x540': width: leading zeros are not allowed"},
      {{"--size", "960x+540", "a", "b.png"},
       "--size '960x+540': height: not a decimal number (200 ... 4000)"},
      {{"--scale", "0", "a", "b.png"}, "--scale '0': out of range (1 ... 8)"},
      {{"--scale", "2", "a", "b.svg"}, "--scale is for a PNG; an SVG is drawn at any scale"},
      {{"--size", "4000x4000", "--scale", "3", "a", "b.png"},
       "--size and --scale make a PNG 12000 pixels wide or high; at most 10000"},
      {{"--points", "5", "a", "b.svg"}, "--points needs --histogram"},
      {{"--histogram", "--points", "-1", "a", "b.svg"},
       "--points '-1': not a decimal number (1 ... 2147483647)"},
      {{"--histogram", "--points", "2147483648", "a", "b.svg"},
       "--points '2147483648': out of range (1 ... 2147483647)"},
  };
  for (const auto& c : cases) {
    const auto options = plot::ParseOptions(c.args);
    ASSERT_FALSE(options) << c.reason;
    EXPECT_EQ(options.Failure().message, c.reason);
    EXPECT_EQ(options.Failure().class_name, plot::kUsageError);
  }
}

}  // namespace
