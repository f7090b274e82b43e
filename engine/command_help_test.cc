#include "engine/command_help.h"

#include <gtest/gtest.h>

#include "engine/vocabulary.h"
#include "testing/test_support.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The examples of the help are the README's list, in its order, and every verb has one there.
TEST(CommandHelp, TheExamplesAreTheReadmes) {
  const std::string readme = ReadWholeFile(VELMORA_README);
  ASSERT_FALSE(readme.empty());
  std::string block;
  for (const std::string& example : Lines(CommandExamples())) block += "\n    " + example;
  EXPECT_NE(readme.find(block + "\n\n"), std::string::npos) << block;
  for (const Verb& verb : kVerbs) EXPECT_FALSE(verb.example.empty()) << verb.usage;
}

// The README's section on the language names every verb, property and operator of the tables.
TEST(CommandHelp, TheReadmeNamesEveryWordOfTheLanguage) {
  const std::string readme = ReadWholeFile(VELMORA_README);
  const size_t begin = readme.find("## The command language in brief");
  ASSERT_NE(begin, std::string::npos);
  const std::string section = readme.substr(begin, readme.find("\n## ", begin + 1) - begin);
  for (const Verb& verb : kVerbs)
    EXPECT_NE(section.find("`" + std::string(verb.usage) + "`"), std::string::npos) << verb.usage;
  for (const PropertyField& field : kPropertyFields)
    EXPECT_NE(section.find("`" + std::string(field.name) + "`"), std::string::npos) << field.name;
  for (const OperatorWord& op : kOperators) {
    const std::string written = "`" + std::string(op.word) + "` (" + std::string(op.help) + ")";
    EXPECT_NE(section.find(written), std::string::npos) << written;
  }
}

// Help shows every verb that the command line or a script runs, each with its help.
TEST(CommandHelp, TheSummaryShowsEveryVerb) {
  const std::string summary = CommandLanguageSummary();
  for (const Verb& verb : kVerbs) {
    const size_t at = summary.find("\n    " + std::string(verb.usage) + "  ");
    ASSERT_NE(at, std::string::npos) << verb.usage;
    const std::string_view firstLine = verb.help.substr(0, verb.help.find('\n'));
    EXPECT_EQ(summary.find(firstLine, at),
              summary.find_first_not_of(' ', at + 5 + verb.usage.size()))
        << verb.usage;
  }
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
