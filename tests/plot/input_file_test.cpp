#include "plot/input_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Read {
  std::vector<std::size_t> numbers;
  std::vector<std::string> lines;
};

Read ReadFile(const std::string& text) {
  char path[] = "/tmp/mcarea-plot-lines-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  Read read;
  {
    plot::FileLines lines(path);
    while (const std::optional<plot::Line> line = lines.Next()) {
      read.numbers.push_back(line->number);
      read.lines.emplace_back(line->text);
    }
    EXPECT_TRUE(lines.Status()) << lines.Status().Failure().message;
  }
  std::remove(path);
  return read;
}

// Lines longer than a block, lines across the blocks' edges, CRLF, empty lines (counted, not
// given) and a last line without its end come out as a text read whole gives them.
TEST(PlotLines, AFileReadInBlocksGivesTheLinesOfTheWholeText) {
  std::string text = "first\r\n\n";
  for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919) + (i % 3 ? "\n" : "\r\n");
  text += std::string(200000, 'x') + "\n\n\nlast";
  const Read read = ReadFile(text);
  Read whole;
  plot::TextLines lines(text);
  while (const std::optional<plot::Line> line = lines.Next()) {
    whole.numbers.push_back(line->number);
    whole.lines.emplace_back(line->text);
  }
  EXPECT_EQ(read.lines, whole.lines);
  EXPECT_EQ(read.numbers, whole.numbers);
  ASSERT_EQ(read.lines.size(), 20003u);
  EXPECT_EQ(read.lines.front(), "first");
  EXPECT_EQ(read.numbers[1], 3u);  // the empty second line counted
  EXPECT_EQ(read.lines.back(), "last");
  EXPECT_EQ(read.numbers.back(), 20006u);
}

// A line without end is not held whole: past its bound the lines end, naming it.
TEST(PlotLines, ALineLongerThanAnyOutputIsRefused) {
  plot::FileLines lines("/dev/zero");
  EXPECT_FALSE(lines.Next());
  ASSERT_FALSE(lines.Status());
  EXPECT_EQ(lines.Status().Failure().class_name, plot::kInputError);
  EXPECT_EQ(lines.Status().Failure().message,
            "line 1 is longer than 1048576 bytes: it is not an output of mcarea-cli");
  // Just below the bound is a line.
  const Read read = ReadFile("1\n" + std::string(plot::kLongestLine, 'x') + "\n");
  ASSERT_EQ(read.lines.size(), 2u);
  EXPECT_EQ(read.lines[1].size(), plot::kLongestLine);
}

TEST(PlotLines, AFileThatCannotBeReadSaysWhy) {
  for (const auto& [path, reason] : {std::pair{"/tmp", "Is a directory"},
                                     std::pair{"/nonexistent/x", "No such file or directory"}}) {
    plot::FileLines lines(path);
    EXPECT_FALSE(lines.Next());
    ASSERT_FALSE(lines.Status());
    EXPECT_EQ(lines.Status().Failure().message, reason);
  }
}

}  // namespace
