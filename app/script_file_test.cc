#include "app/script_file.h"

#include <gtest/gtest.h>

#include "engine/test_support.h"

TEST(ScriptLines, EndsEveryLineWithOneNewline) {
  struct Case {
    std::string text, lines;
  };
  const Case cases[] = {
      {"a\nb\n", "a\nb\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\nwait", "a\nwait\n"},
      {"", ""},
      // Empty lines and lines of blanks are dropped, also at the start.
      {"\n\n", ""},
      {"\nclick element that id = a\n\n  \t\r\nwait\n  ", "click element that id = a\nwait\n"},
      {"x\ry\n", "x\ry\n"},  // a lone carriage return is text
      {"click element that title have 聚义厅\r\n", "click element that title have 聚义厅\n"},
  };
  for (const Case& c : cases) {
    std::string lines, error;
    ASSERT_TRUE(ScriptLines("f", c.text, &lines, &error)) << c.text;
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(ScriptLines, RefusesInvalidUtf8NamingTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"ok\nbad \xff\n", "line 2"},
      {"\xe5\xbc\n", "line 1"},             // a cut character
      {"a\nb\nc\xed\xa0\x80\n", "line 3"},  // an encoded surrogate
      {"\xc0\xaf", "line 1"},               // overlong
  };
  for (const auto& [text, where] : cases) {
    std::string lines = "untouched", error;
    EXPECT_FALSE(ScriptLines("f.txt", text, &lines, &error));
    EXPECT_EQ(lines, "untouched");
    EXPECT_NE(error.find(where), std::string::npos) << error;
    EXPECT_NE(error.find("f.txt"), std::string::npos) << error;
  }
}

TEST(ReadScriptFile, ReportsAMissingFileADirectoryAndAFifo) {
  CTempDir dir;
  const std::string fifo = dir.Dir() + "script.fifo";
  CFifo opened(fifo);
  for (const std::string& path : {std::string("/nonexistent/velmora-script"), dir.Dir(), fifo}) {
    std::string lines, error;
    EXPECT_FALSE(ReadScriptFile(path, &lines, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}
