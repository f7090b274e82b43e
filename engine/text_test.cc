/*
 * Pins down the edge cases of FindText, TrimBlanks and ScanInt with literal inputs and results.
 */
#include "engine/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FindTextTest, FindsOnCharacterBoundariesOnly) {
  struct Case {
    std::string s;
    std::string pattern;
    int from;
    int expected;
  };
  // Offsets count bytes: each of these Chinese characters takes three, so "任务" after two of them
  // is at 6, and a search from 1 moves on to the next character's start at 3.
  const Case cases[] = {
      {"a that b", " that ", 0, 1}, {"a that b", " that ", 2, -1}, {"abc", "", 3, 3},
      {"abc", "a", 4, -1},          {"abc", "a", -1, -1},          {"", "", 0, 0},
      {"丁x", "x", 1, 3},           // from inside a character
      {"丁丁", "\xB8\x81", 0, -1},  // the tail bytes of a character are no match
      {"丁丁", "丁", 1, 3},         {"势力任务", "任务", 0, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.s, c.pattern, c.from), c.expected)
        << "'" << c.s << "' '" << c.pattern << "' from " << c.from;
  }
}

TEST(TrimBlanksTest, RemovesSpacesOnlyAtBothEnds) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  // The tab stops the trimming at both ends, so only the last space goes.
  EXPECT_EQ(TrimBlanks("\ta\t "), "\ta\t");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks(""), "");
}

TEST(ScanIntTest, ReadsLikeScanfAndClamps) {
  struct Case {
    std::string text;
    std::optional<int> expected;
  };
  // "0x10" gives 0 because reading stops at the x, and "- 1" gives nullopt because a digit must
  // follow the sign directly.
  const Case cases[] = {
      {"2", 2},
      {" \t\n\v\f\r2", 2},
      {"-1", -1},
      {"+7", 7},
      {"12abc", 12},
      {"0x10", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"99999999999999999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
      {"", std::nullopt},
      {"x", std::nullopt},
      {"-", std::nullopt},
      {"- 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanInt(c.text), c.expected) << "'" << c.text << "'";
}

}  // namespace
