#include "app/script_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/test_support.h"

TEST(ScriptLines, EndsEveryLineWithOneNewline) {
  struct Case {
    std::string text, lines;
    std::vector<int> numbers = {};  // none given: not checked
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
      // A CR at the end of the last line is dropped too, with or without a newline after it.
      {"a\r\nwait\r", "a\nwait\n", {1, 2}},
      {"wait 2\r", "wait 2\n", {1}},
      {"x\r\r\n", "x\r\n", {1}},
      // Comments and a byte-order mark at the start are skipped; the lines keep their numbers.
      {"\xEF\xBB\xBFwait\n# a comment\n  \t# indented\n\nwait 2\n", "wait\nwait 2\n", {1, 5}},
      {"\xEF\xBB\xBF# only a comment", "", {}},
      {"a # not a comment\n", "a # not a comment\n", {1}},
      // A mark after the start is text.
      {"a\n\xEF\xBB\xBFwait\n", "a\n\xEF\xBB\xBFwait\n", {1, 2}},
  };
  for (const Case& c : cases) {
    ScriptText script;
    std::string error;
    ASSERT_TRUE(ScriptLines("f", c.text, &script, &error)) << c.text;
    EXPECT_EQ(script.lines, c.lines);
    EXPECT_EQ(static_cast<std::ptrdiff_t>(script.lineNumbers.size()),
              std::count(c.lines.begin(), c.lines.end(), '\n'));
    if (!c.numbers.empty()) {
      EXPECT_EQ(script.lineNumbers, c.numbers) << c.text;
    }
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
    ScriptText script{"untouched", {}};
    std::string error;
    EXPECT_FALSE(ScriptLines("f.txt", text, &script, &error));
    EXPECT_EQ(script.lines, "untouched");
    EXPECT_NE(error.find(where), std::string::npos) << error;
    EXPECT_NE(error.find("f.txt"), std::string::npos) << error;
  }
}

TEST(ReadScriptFile, ReportsAMissingFileADirectoryAndAFifo) {
  CTempDir dir;
  const std::string fifo = dir.Dir() + "script.fifo";
  CFifo opened(fifo);
  for (const std::string& path : {std::string("/nonexistent/velmora-script"), dir.Dir(), fifo}) {
    ScriptText script;
    std::string error;
    EXPECT_FALSE(ReadScriptFile(path, &script, &error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}
