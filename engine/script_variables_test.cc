/*
 * Checks how CVariables fills values into text, hides them again and loads defaults. The tests
 * share no object, so no value passes from one to the next, and Set runs before AddDefaults where
 * precedence is tested.
 */
#include "engine/script_variables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ScriptVariablesTest, ReplacesKnownNamesAndLeavesOtherTextAlone) {
  CVariables variables;
  variables.Set("user", "alice");
  // The value holds both a "}" and a "${user}", so the first case fails if expanded text is
  // scanned a second time.
  variables.Set("password", "s3cr}t ${user}");
  struct Case {
    std::string text, expanded;
    std::optional<std::string> unknown;
  };
  const Case cases[] = {
      {"set element = [${password}] that id = p", "set element = [s3cr}t ${user}] that id = p", {}},
      {"${user}${user}-${user}", "alicealice-alice", {}},
      {"$user ${ user} ${} ${user", "$user ${ user} ${} ${user", {}},
      {"${who} ${user}", "${who} alice", "who"},
      {"$${user}}", "$alice}", {}},
      {"${us-er} ${x_1}", "${us-er} ${x_1}", "x_1"},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(variables.Expand(c.text), c.expanded);
    EXPECT_EQ(variables.FirstUnknown(c.text), c.unknown);
  }
}

TEST(ScriptVariablesTest, ConcealShowsTheNameOfTheLongestValueAtEachPlace) {
  CVariables variables;
  variables.Set("a", "ab");
  variables.Set("long", "abc");
  variables.Set("empty", "");
  variables.Set("name", "${a}");
  // From the left, "abc" beats "ab" and gives ${long}, the next "ab" gives ${a}, and the literal
  // "${a}" is itself the value of name. The empty value matches nowhere.
  EXPECT_EQ(variables.Conceal("xabcab${a}ba"), "x${long}${a}${name}ba");
}

TEST(ScriptVariablesTest, TheFileGivesDefaultsAndNamesItsFirstBadLine) {
  CVariables variables;
  variables.Set("user", "from the command line");
  int bad = 0;
  ASSERT_TRUE(variables.AddDefaults(
      "\xEF\xBB\xBF# comment\r\nuser=alice\r\n\n  \npassword= a=b \nempty=\n", &bad));
  EXPECT_EQ(variables.Expand("${user}|${password}|${empty}"), "from the command line| a=b |");

  for (const auto& [text, line] : {std::pair<std::string, int>{"a=1\nno assignment\n", 2},
                                   {"=x\n", 1},
                                   {"a b=1\n", 1},
                                   {"a=1\r\n\r\n ok=2\n", 3}}) {
    SCOPED_TRACE(text);
    CVariables other;
    EXPECT_FALSE(other.AddDefaults(text, &bad));
    EXPECT_EQ(bad, line);
    // Two of the inputs hold "a=1" before their bad line, yet a is still unknown: a failed call
    // sets nothing.
    EXPECT_EQ(other.FirstUnknown("${a}"), "a");
  }
}

}  // namespace
