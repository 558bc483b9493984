/*
 * Checks which texts StrToInt takes as a 32-bit integer and what it throws for the rest. One table
 * pairs accepted texts with values, a second holds texts that must raise EConvertError with the
 * text quoted whole, and the last test covers numbers whose low 32 bits alone would look valid.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "texts/number_texts.h"

namespace texts {
namespace {

struct Accepted {
  std::string text;
  std::int32_t value;
};

TEST(StrToInt, AcceptedTexts) {
  // Prefixed numbers may fill all 32 bits and are read as two's complement, so $FFFFFFFF is -1 and
  // -$FFFFFFFF negates that to 1. Decimal ones must fit the signed range. The last case is 255
  // characters long, the longest accepted here.
  const Accepted cases[] = {
      {"42", 42},
      {"  42", 42},
      {"\t-10", -10},
      {" -12", -12},
      {"+42", 42},
      {"-0", 0},
      {"0", 0},
      {"0009", 9},
      {"-00000000005", -5},
      {"$1F", 31},
      {"$1f", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"x1F", 31},
      {"Xff", 255},
      {"-$10", -16},
      {"+$10", 16},
      {"&17", 15},
      {"%101", 5},
      {"$0", 0},
      {"$000000000000FF", 255},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"%11111111111111111111111111111111", -1},
      {"&37777777777", -1},
      {std::string(254, ' ') + "5", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << '[' << c.text << ']';
  }
}

TEST(StrToInt, RejectedTextsQuoteTheWholeText) {
  // At 256 characters even plain zeros are refused. The text with a zero byte is given its length,
  // as a bare literal would end at that byte and leave a valid 1.
  const std::string rejected[] = {
      "",
      "   ",
      "\t",
      "42 ",
      "1 2",
      "1.5",
      "1,000",
      "1e3",
      "1A",
      "+",
      "-",
      "$",
      "x",
      "0x",
      "%",
      "&",
      "--5",
      "+-5",
      "- 5",
      "5-",
      "$-10",
      "0x-5",
      "00x5",
      "%102",
      "&8",
      "2147483648",
      "-2147483649",
      "4294967295",
      "$100000000",
      "-$100000000",
      "99999999999999999999",
      std::string(255, ' ') + "5",
      std::string(256, '0'),
      "\n10",
      "\r10",
      "\v10",
      std::string("1\0", 2),
      "\xd0\x9f",
      "<b>1</b>",
  };
  for (const auto& text : rejected) {
    try {
      StrToInt(text);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << "accepted [" << text << ']';
    } catch (const base::EConvertError& e) {
      EXPECT_EQ(e.Message(), "\"" + text + "\" is an invalid integer");
    }
  }
}

TEST(StrToInt, LimitsAreCheckedPerDigitNotByWrapping) {
  // 2^32 + 5 would wrap to 5 in a 32-bit accumulator.
  EXPECT_THROW(StrToInt("4294967301"), base::EConvertError);
  // This is 2^36 + 5, so its low 32 bits are 5 as well.
  EXPECT_THROW(StrToInt("$1000000005"), base::EConvertError);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
}

}  // namespace
}  // namespace texts
