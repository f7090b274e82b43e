#include "engine/parse_command.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Triple = std::array<std::string, 3>;  // property, op, value

// Takes only the slots counted as visited; the text field of a condition is not compared.
std::vector<Triple> ConditionsOf(const ParsedCommand& parsed) {
  std::vector<Triple> conditions;
  for (int i = 0; i < parsed.conditionCount; ++i) {
    const Condition& c = parsed.conditions[i];
    conditions.push_back({c.property, c.op, c.value});
  }
  return conditions;
}

// A line with one condition more than are read.
std::string OneConditionTooMany() {
  std::string line = "click element that id = 0";
  for (int i = 1; i <= kMaxConditions; ++i) line += " AND id = " + std::to_string(i);
  return line;
}

std::vector<Triple> TheConditionsRead() {
  std::vector<Triple> conditions;
  for (int i = 0; i < kMaxConditions; ++i) conditions.push_back({"id", "=", std::to_string(i)});
  return conditions;
}

TEST(ParseCommandTest, SplitsLines) {
  struct Case {
    std::string line;
    std::string action;
    int ordinal;
    std::vector<Triple> conditions;
  };
  const Case cases[] = {
      {"click element that className = zl", "click element", 0, {{"className", "=", "zl"}}},
      {"click element that className = send-btn5 AND outerHTML have 开始升级",
       "click element",
       0,
       {{"className", "=", "send-btn5"}, {"outerHTML", "have", "开始升级"}}},
      {"update level 3 that className = resources resources_1",
       "update level 3",
       0,
       {{"className", "=", "resources resources_1"}}},
      {"click element that innerText = 势力任务",
       "click element",
       0,
       {{"innerText", "=", "势力任务"}}},
      // No " that ": the conditions are read from byte 5, the missing blank wraps to 0.
      {"click element", "", 0, {{"", "", "click element"}}},
      {"click element that", "", 0, {{"", "element", "that"}}},
      {"click element that ", "click element", 0, {}},
      {"  select  that id = x  ", "select", 0, {{"id", "=", "x"}}},
      // Extra blanks move the pieces one slot on.
      {"click element that id  = x", "click element", 0, {{"id", "", "= x"}}},
      {"click element that  id = x", "click element", 0, {{"", "id", "= x"}}},
      {"click element that id=a", "click element", 0, {{"", "click", "element that id=a"}}},
      {"click element that id =   x  ", "click element", 0, {{"id", "=", "x"}}},
      // Tabs are no blanks.
      {"click element that id = \tx\t", "click element", 0, {{"id", "=", "\tx\t"}}},
      // "AND " wherever it stands; "and " and a final "AND" are value text (a final "AND" makes
      // the line unreadable: see below).
      {"click element that title = BRAND id = x",
       "click element",
       0,
       {{"title", "=", "BR"}, {"id", "=", "x"}}},
      {"click element that title = XAND", "click element", 0, {{"title", "=", "XAND"}}},
      {"click element that title = x AND ", "click element", 0, {{"title", "=", "x"}}},
      {"click element that title = a and b", "click element", 0, {{"title", "=", "a and b"}}},
      {"click element that a = 任AND b = 务",
       "click element",
       0,
       {{"a", "=", "任"}, {"b", "=", "务"}}},
      {OneConditionTooMany(), "click element", 0, TheConditionsRead()},
      // The ordinal.
      {"click element2 that className = cg", "click element2", 2, {{"className", "=", "cg"}}},
      {"click element 2 that id = x", "click element 2", 2, {{"id", "=", "x"}}},
      {"click element-1 that id = x", "click element-1", -1, {{"id", "=", "x"}}},
      {"click elementx that id = x", "click elementx", 0, {{"id", "=", "x"}}},
      {"select element2 that id = x", "select element2", 2, {{"id", "=", "x"}}},
      {"click element 99999999999 that id = x",
       "click element 99999999999",
       INT_MAX,
       {{"id", "=", "x"}}},
      {"select 3 that id = x", "select 3", 0, {{"id", "=", "x"}}},
      // Empty and blank lines.
      {"", "", 0, {}},
      {"     ", "", 0, {}},
      {"      ", "", 0, {{"", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    const ParsedCommand parsed = ParseCommand(c.line);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.ordinal, c.ordinal);
    EXPECT_EQ(ConditionsOf(parsed), c.conditions);
    for (int i = parsed.conditionCount; i < kMaxConditions; ++i) {
      const Condition& unused = parsed.conditions[i];
      EXPECT_TRUE(unused.property.empty() && unused.op.empty() && unused.value.empty()) << i;
    }
  }
}

// A last word "AND" joins no condition: the parser keeps the condition before it, as written.
TEST(ParseCommandTest, ALastJoinerNamesTheConditionBeforeIt) {
  // The joiner must be a separate word: "XAND" and "BRAND " end in the letters but have no blank
  // before them. The condition's start is found by the plain text "AND ", so "BRAND x AND" keeps
  // only "x AND". In "that AND" one blank serves both " that " and " AND", which leaves an empty
  // condition before the joiner. "click AND" has no " that ", so no joiner is looked for.
  const std::pair<std::string, std::string> cases[] = {
      {"click element that id = username AND", "id = username AND"},
      {"click element that id = username AND   ", "id = username AND"},
      {"click element that id = a AND title = b AND ", "title = b AND"},
      {"click element that title = BRAND x AND", "x AND"},
      {"click element that AND", " AND"},
      {"click element that title = XAND", ""},
      {"click element that title = BRAND ", ""},
      {"click element that title = a and", ""},
      {"click AND", ""},
  };
  for (const auto& [line, joiner] : cases) {
    SCOPED_TRACE("line '" + line + "'");
    EXPECT_EQ(ParseCommand(line).trailingJoiner, joiner);
  }
}

// The parser sets no length limit of its own: a value of 100 KiB comes back unshortened.
TEST(ParseCommandTest, LongLinesKeepTheirValueWhole) {
  const std::string value(100 * 1024, 'x');
  const ParsedCommand parsed = ParseCommand("click element that innerText = " + value);
  ASSERT_EQ(parsed.conditionCount, 1);
  EXPECT_EQ(parsed.conditions[0].value, value);
}

TEST(ParseCommandTest, LongLinesOfSeparatorsEndWithinTheConditionsRead) {
  std::string joiners;
  while (joiners.size() < 100 * 1024) joiners += "AND ";
  EXPECT_EQ(ParseCommand("click element that " + joiners).conditionCount, kMaxConditions);
  EXPECT_EQ(ParseCommand(std::string(100 * 1024, ' ')).conditionCount, 1);
  EXPECT_EQ(ParseCommand(std::string(100 * 1024, 'y')).conditionCount, 1);
}

}  // namespace
