#include "engine/command_help.h"

#include <gtest/gtest.h>

#include "engine/test_support.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The examples of the help are the README's: each one stands there as a line of its own.
TEST(CommandHelp, TheExamplesAreTheReadmes) {
  const std::string readme = ReadWholeFile(VELMORA_README);
  ASSERT_FALSE(readme.empty());
  for (const std::string& example : Lines(CommandExamples()))
    EXPECT_NE(readme.find("\n    " + example + "\n"), std::string::npos) << example;
}

TEST(CommandHelp, TheWindowShowsTheSummaryThenEachExample) {
  const std::string text = CommandHelpText();
  EXPECT_TRUE(text.starts_with(CommandLanguageSummary()));
  for (const std::string& example : Lines(CommandExamples()))
    EXPECT_NE(text.find("  " + example + "\n"), std::string::npos) << example;
}

// Fits a terminal of 80 columns (a Chinese character takes two).
TEST(CommandHelp, TheSummaryFitsEightyColumns) {
  for (const std::string& line : Lines(CommandLanguageSummary())) {
    size_t columns = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char byte = static_cast<unsigned char>(line[i]);
      if (byte < 0x80) ++columns;
      if (byte >= 0xE0) columns += 2;
    }
    EXPECT_LE(columns, 80u) << line;
  }
}

}  // namespace
