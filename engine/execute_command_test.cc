#include "engine/execute_command.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "engine/find_element.h"
#include "engine/parse_command.h"
#include "testing/executor_world.h"

namespace {

using Messages = std::vector<std::string>;

// A page with one element of each kind, and a drop-down list and an input field that refuse.
class CStandardPage : public CExecutorWorld {
 public:
  // The order of these calls fixes the positions that the tests use: elements[0] is "zl",
  // elements[1] "list", elements[2] "field", then the two stubborn ones. A test that adds elements
  // gets position 5 and up, so a new standard element belongs at the end. The blanks around the
  // first innerText are needed by the tests of trimming.
  CStandardPage() {
    page.Add({{"className", "zl"}, {"tagName", "DIV"}, {"innerText", " 势力任务 "}});
    page.Add({{"className", "list"}, {"tagName", "SELECT"}}, ElementKind::kSelect);
    page.Add({{"className", "field"}, {"tagName", "INPUT"}}, ElementKind::kInput);
    // Add returns the new element, so its flags can be set in the same statement.
    page.Add({{"className", "stubborn-list"}}, ElementKind::kSelect).refusesActions = true;
    page.Add({{"className", "stubborn-field"}}, ElementKind::kInput).refusesActions = true;
  }

  // Every call shares this world's result string, so after several calls it holds what the last
  // one left there.
  ExecResult Execute(const std::string& line, bool log = true) {
    return ExecuteCommand(ctx, line, result, log);
  }

  // Starts non-empty so that a command which failed to empty it would show up in the checks for
  // "".
  std::string result = "left over";
};

// A refused action still counts as handled: the stubborn elements give EXEC_DONE, with no message
// after the command line. An element of the wrong kind gives EXEC_NOT_FOUND, but "set" without a
// value gives "No dest value" on any kind, as the cases on "zl" and "list" show.
TEST(ExecuteCommandOutcomeTest, EachActionGivesItsResultAndLogLines) {
  struct Case {
    std::string line;
    ExecResult expected;
    Messages messages;  // after the command line
  };
  const Case cases[] = {
      {"click element that className = zl", EXEC_DONE, {"Element clicked"}},
      {"click element that className = stubborn-list", EXEC_DONE, {}},
      {"click element that className = nothing", EXEC_NOT_FOUND, {"Element not found"}},
      {"select 2 that className = list", EXEC_DONE, {"Element selected"}},
      {"select 2 that className = zl", EXEC_NOT_FOUND, {"Not a Selector"}},
      {"select 2 that className = stubborn-list", EXEC_DONE, {}},
      {"select that className = list", EXEC_DONE, {"No motion"}},
      {"set element = x that className = field", EXEC_DONE, {"Value seted"}},
      {"set element = x that className = zl", EXEC_NOT_FOUND, {"Not a Input elment"}},
      {"set element = x that className = stubborn-field", EXEC_DONE, {}},
      {"set element that className = zl", EXEC_DONE, {"No dest value"}},
      {"set element that className = list", EXEC_DONE, {"No dest value"}},
      {"innerText that className = zl", EXEC_DONE, {}},
      {"jump that className = zl", EXEC_DONE, {"No motion"}},
      {"Click element that className = zl", EXEC_DONE, {"No motion"}},
      // No " that ": every element meets the one condition read, the first is taken.
      {"click element", EXEC_DONE, {"No motion"}},
      {"", EXEC_DONE, {"No motion"}},
      {"     ", EXEC_DONE, {"No motion"}},
  };
  // A new world per case keeps the log and endCalls at their start values; with a shared one the
  // exact comparisons below would fail from the second case on.
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    CStandardPage world;
    EXPECT_EQ(world.Execute(c.line), c.expected);
    // The command line itself is logged first, exactly as typed, even when it is empty or all
    // blanks.
    Messages expected{c.line};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(world.Logged(), expected);
    // The operation on the page is ended once for every line, including those that end in "No
    // motion" or find nothing.
    EXPECT_EQ(world.page.endCalls, 1);
  }
}

// Fields as typing finds them, and what "set", "fill", "select" and "press" leave in them: the
// field's refusals count as not done, and a key is pressed only on an element that took the
// focus.
TEST(ExecuteCommandOutcomeTest, TypingAndKeysGoAsTheFieldTakesThem) {
  struct Case {
    std::string line;
    Messages messages;                 // after the command line
    std::optional<std::string> value;  // left in the element found, when typed into
    Messages keys;                     // pressed on the view
  };
  const Case cases[] = {
      {"set element = abc that id = text", {"Value seted"}, "abc", {}},
      {"fill element = abc that id = text", {"Value seted"}, "abc", {}},
      {"fill element = [a b] that id = area", {"Value seted"}, "a b", {}},
      {"set element = abc that id = area", {"Not a Input elment"}, std::nullopt, {}},
      {"fill element = 说明 that id = editable", {"Value seted"}, "说明", {}},
      {"fill element = abc that id = div", {"Not a text field"}, std::nullopt, {}},
      {"fill element that id = area", {"No dest value"}, std::nullopt, {}},
      {"set element = 甲乙丙丁 that id = short", {"Value refused by the field"}, "甲乙丙", {}},
      {"set element = 甲乙丙 that id = short", {"Value seted"}, "甲乙丙", {}},
      {"set element = abc that id = number", {"Value refused by the field"}, std::nullopt, {}},
      {"set element = abc that id = readonly", {"Field is read-only"}, std::nullopt, {}},
      {"fill element = abc that id = disabled", {"Field is disabled"}, std::nullopt, {}},
      {"select 1 element that id = list", {"Option is disabled"}, std::nullopt, {}},
      {"select 2 element that id = list", {"Element selected"}, std::nullopt, {}},
      {"press Enter element that id = text", {"Key pressed"}, std::nullopt, {"Enter"}},
      {"press PageDown element that id = area", {"Key pressed"}, std::nullopt, {"PageDown"}},
      {"press Enter element that id = div", {"Element cannot take the focus"}, std::nullopt, {}},
      {"press Enter element that id = disabled", {"Field is disabled"}, std::nullopt, {}},
      {"press F5 element that id = text",
       {"Unknown key: F5; the keys are Enter, Tab, Escape, Space, Backspace, Left, Right, Up, "
        "Down, Home, End, PageUp, PageDown"},
       std::nullopt,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    CExecutorWorld world;
    world.page.Add({{"id", "text"}}, ElementKind::kInput);
    world.page.Add({{"id", "area"}}, ElementKind::kTextArea);
    world.page.Add({{"id", "editable"}}, ElementKind::kEditable);
    world.page.Add({{"id", "div"}}).focusable = false;
    world.page.Add({{"id", "short"}}, ElementKind::kInput).maxLength = 3;
    world.page.Add({{"id", "number"}}, ElementKind::kInput).holdsAnyText = false;
    world.page.Add({{"id", "readonly"}}, ElementKind::kInput).readOnly = true;
    world.page.Add({{"id", "disabled"}}, ElementKind::kTextArea).disabled = true;
    world.page.Add({{"id", "list"}}, ElementKind::kSelect).disabledOptions = {1};
    std::string result;
    // A field's own refusal is handled (not done); an element of another kind is not found, and
    // an unknown key is refused before the page is asked anything.
    const bool wrongKind = c.messages[0].starts_with("Not a");
    const bool refused = c.messages[0].starts_with("Unknown key");
    EXPECT_EQ(ExecuteCommand(world.ctx, c.line, result, true),
              wrongKind || refused ? EXEC_NOT_FOUND : EXEC_DONE);
    if (refused) {
      EXPECT_EQ(world.page.calls, 0);
    }
    Messages expected{c.line};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(world.Logged(), expected);
    if (c.value) {
      const ParsedCommand command = ParseCommand(c.line);
      for (const MemoryElement& element : world.page.elements) {
        if (element.properties.id == command.conditions[0].value) {
          EXPECT_EQ(element.value, c.value);
        }
      }
    }
    EXPECT_EQ(world.page.keysPressed, c.keys);
  }
}

// GoogleTest builds a new fixture object for each TEST_F, so each of these tests starts from a
// fresh standard page, log and result.
class ExecuteCommandTest : public ::testing::Test, public CStandardPage {};

// The lines run one after the other: each frame line starts from the frame chosen before it.
TEST(ExecuteCommandFrameTest, AFrameLineChoosesTheFrameOfAFrameElementOnly) {
  CStandardPage world;
  // The two frame elements take positions 5 and 6. The in-memory page offers the same elements
  // whatever frame is chosen, which is why "inner" and "zl" can still be found after "game" has
  // been chosen.
  world.page.Add({{"id", "game"}, {"tagName", "IFRAME"}}, ElementKind::kFrame).frameIndex = 2;
  world.page.Add({{"id", "inner"}, {"tagName", "FRAME"}}, ElementKind::kFrame).frameIndex = 0;
  // Choosing a frame appends its frameIndex to the current path. For "frame1 that tagName have
  // FRAME" both IFRAME and FRAME contain the value, ordinal 1 picks the second match, "inner" with
  // index 0, and {2} becomes {2, 0}. A failed choice leaves the path alone, and "frame top" resets
  // it only when no condition follows.
  const struct {
    std::string line;
    ExecResult expected;
    std::string message;
    FramePath frame;  // after the line
  } cases[] = {
      {"frame that id = game", EXEC_DONE, "Frame chosen", {2}},
      {"frame that className = zl", EXEC_NOT_FOUND, "Not a frame or iframe element", {2}},
      {"frame that id = nothing", EXEC_NOT_FOUND, "Element not found", {2}},
      {"frame1 that tagName have FRAME", EXEC_DONE, "Frame chosen", {2, 0}},
      {"click element that className = zl", EXEC_DONE, "Element clicked", {2, 0}},
      {"frame top that id = game", EXEC_DONE, "No motion", {2, 0}},
      {" frame top ", EXEC_DONE, "Top frame chosen", {}},
  };
  Messages expected;
  for (const auto& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    EXPECT_EQ(world.Execute(c.line), c.expected);
    // The log is never cleared between the lines, so the expected list grows by two entries per
    // case.
    expected.insert(expected.end(), {c.line, c.message});
    EXPECT_EQ(world.Logged(), expected);
    EXPECT_EQ(world.page.framePath, c.frame);
  }
  // The pane names the frame of the element found there, and only below the top document.
  world.page.framePath = {2, 0};
  ASSERT_EQ(world.Execute("click element that className = zl"), EXEC_DONE);
  // FormatFoundInfo puts the frame line after the last property line, which itself ends in
  // "]\r\n"; the path {2, 0} is written as 2/0.
  EXPECT_TRUE(world.panes.info.ends_with("]\r\nframe[2/0]\r\n")) << world.panes.info;
  world.page.framePath.clear();
  ASSERT_EQ(world.Execute("click element that className = zl"), EXEC_DONE);
  EXPECT_EQ(world.panes.info.find("frame["), std::string::npos) << world.panes.info;
}

TEST_F(ExecuteCommandTest, ClickShowsTheElementAndEmptiesTheResult) {
  EXPECT_EQ(Execute("click element that className = zl"), EXEC_DONE);
  EXPECT_EQ(page.elements[0].clicks, 1);
  // The page is at the top document, so the pane holds the eight property lines with no frame line
  // after them.
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements[0].properties));
  EXPECT_EQ(result, "");
}

// hover has the page reveal the element, then moves the pointer to the middle of where it
// shows; an element that shows nothing (nor anything, without a view) moves nothing.
TEST_F(ExecuteCommandTest, HoverMovesThePointerToWhereTheElementShows) {
  page.elements[0].box = {40, 100, 20, 10};
  EXPECT_EQ(Execute("hover element that className = zl"), EXEC_DONE);
  EXPECT_EQ(page.elements[0].reveals, 1);
  EXPECT_EQ(page.pointerMoves.size(), 1u);
  EXPECT_EQ(page.pointerMoves[0].x, 50);
  EXPECT_EQ(page.pointerMoves[0].y, 105);

  page.elements[0].box = {};
  EXPECT_EQ(Execute("hover element that className = zl"), EXEC_DONE);
  CommandContext noView{page, panes, log};
  page.elements[0].box = {0, 0, 4, 4};
  EXPECT_EQ(ExecuteCommand(noView, "hover element that className = zl", result, true), EXEC_DONE);
  EXPECT_EQ(page.pointerMoves.size(), 1u);
  EXPECT_EQ(Logged(), (Messages{"hover element that className = zl", "Element hovered",
                                "hover element that className = zl",
                                "Element not shown: no part of it is in view",
                                "hover element that className = zl",
                                "Element not shown: no part of it is in view"}));
}

TEST_F(ExecuteCommandTest, OrdinalPicksTheMatch) {
  // Ordinals count from 0 among the matches, not among the page's elements. The elements whose
  // tagName is not DIV begin with "list" at position 1 and "field" at position 2, so element1 is
  // the field.
  EXPECT_EQ(Execute("click element1 that tagName != DIV"), EXEC_DONE);
  EXPECT_EQ(page.elements[2].clicks, 1);
  EXPECT_EQ(page.elements[1].clicks, 0);
}

// The page holds the text with a blank at each end; the equality holds because the search trims
// the property's text before it compares.
TEST_F(ExecuteCommandTest, SearchTrimsPropertyTexts) {
  EXPECT_EQ(Execute("click element that innerText = 势力任务"), EXEC_DONE);
  EXPECT_EQ(page.elements[0].clicks, 1);
}

// Without a readable number the option is 0, as for "select element" and "select x". A number too
// large for an int becomes INT_MAX instead of wrapping; the list accepts it here because no
// optionCount has been set on it.
TEST_F(ExecuteCommandTest, SelectReadsTheOptionNumber) {
  struct Case {
    std::string action;
    long index;
  };
  const Case cases[] = {
      {"select 2", 2}, {"select  7", 7}, {"select element", 0},
      {"select x", 0}, {"select +3", 3}, {"select 99999999999", INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Execute(c.action + " that className = list"), EXEC_DONE) << c.action;
    EXPECT_EQ(page.elements[1].selectedIndex, c.index) << c.action;
  }
}

// A number that names none of the list's options leaves the list as it was and says so.
TEST_F(ExecuteCommandTest, SelectOfAMissingOptionLeavesTheList) {
  // The valid options are now 0 to 2. Option 1 is chosen first so that a list left as it was can
  // be told from one reset to 0; 3 is the first number past the end.
  page.elements[1].optionCount = 3;
  EXPECT_EQ(Execute("select 1 that className = list"), EXEC_DONE);
  for (const std::string action : {"select 3", "select -1", "select 99999999999"}) {
    const std::string line = action + " that className = list";
    EXPECT_EQ(Execute(line), EXEC_DONE) << action;
    EXPECT_EQ(page.elements[1].selectedIndex, 1) << action;
    EXPECT_EQ(Logged().back(), "No such option") << action;
  }
  EXPECT_EQ(Execute("select 2 that className = list"), EXEC_DONE);
  EXPECT_EQ(page.elements[1].selectedIndex, 2);
  EXPECT_EQ(Logged().back(), "Element selected");
}

// A number joined to "element" is the ordinal of the match, not an option. The lists named exactly
// "list" are at positions 1, 5 and 6, so element2 is the last one and gets the default option 0,
// while the first stays unset.
TEST_F(ExecuteCommandTest, SelectWithElementOrdinalReadsNoOptionNumber) {
  page.Add({{"className", "list"}}, ElementKind::kSelect);
  page.Add({{"className", "list"}}, ElementKind::kSelect);
  EXPECT_EQ(Execute("select element2 that className = list"), EXEC_DONE);
  EXPECT_EQ(page.elements.back().selectedIndex, 0);
  EXPECT_FALSE(page.elements[1].selectedIndex.has_value());
}

// A condition whose operator is no operator word or whose property is no property name (case
// counts), a last "AND" with no condition after it, a command with more conditions than are
// read, or a block line of script files, does nothing to the page, busy or not: one message says
// why, before any search.
TEST(ExecuteCommandUnreadableTest, ACommandThatCannotBeReadAsksThePageNothing) {
  // One condition past those read; the last one alone would fail.
  std::string tooMany = "click element that className = zl";
  for (int i = 2; i < kMaxConditions; ++i) tooMany += " AND tagName = DIV";
  tooMany += " AND tagName = DIV AND innerText no 势力任务";
  const struct {
    std::string line;
    std::string message;
  } cases[] = {
      {"click element that id ~ x", "Bad condition: id ~ x"},
      {"click element that id=x", "Bad condition: id=x"},
      {"click element that id  = x", "Bad condition: id  = x"},
      {"click element that  id = x", "Bad condition:  id = x"},
      {"click element that className = zl AND tagName == DIV", "Bad condition: tagName == DIV"},
      {"click element that className = zl AND tagName HAVE DIV", "Bad condition: tagName HAVE DIV"},
      {"click element that classname = zl", "Bad condition: classname = zl"},
      {"click element that className = zl AND ID = x", "Bad condition: ID = x"},
      {"click element that id = username AND", "Bad condition: id = username AND"},
      {"click element that id = username AND  ", "Bad condition: id = username AND"},
      {tooMany, "Too many conditions: at most " + std::to_string(kMaxConditions)},
      {"repeat 3", "Only in script files: repeat"},
      {"  if that id = x", "Only in script files: if"},
      {"while not that id = x AND", "Only in script files: while"},
      {"end", "Only in script files: end"},
      {"store innerText element that id = gold as gold", "Only in script files: store"},
      {"   echo done", "Only in script files: echo"},
  };
  for (const auto& c : cases) {
    for (const bool busy : {false, true}) {
      SCOPED_TRACE(c.line + (busy ? " (busy)" : ""));
      CStandardPage world;
      world.page.busy = busy;
      world.panes.info = "before";
      EXPECT_EQ(world.Execute(c.line), EXEC_NOT_FOUND);
      EXPECT_EQ(world.Logged(), (Messages{c.line, c.message}));
      EXPECT_EQ(world.page.calls, 0);
      EXPECT_EQ(world.panes.info, "before");
      EXPECT_EQ(world.page.elements[0].clicks, 0);
    }
  }
  // As many conditions as are read are read whole.
  CStandardPage world;
  const std::string most = tooMany.substr(0, tooMany.rfind(" AND "));
  EXPECT_EQ(world.Execute(most), EXEC_DONE);
  EXPECT_EQ(world.Logged().back(), "Element clicked");
}

TEST_F(ExecuteCommandTest, SetTakesTheValueLiterally) {
  struct Case {
    std::string action;
    std::string value;
  };
  // The value starts after the first "=", so "a = b" keeps its own sign. Outer blanks are trimmed
  // first; then a leading "[" and a trailing "]" are dropped, each independently of the other.
  // Blanks inside the brackets therefore survive, and "[]" is the way to set an empty value.
  const Case cases[] = {
      {"set element =   a b   ", "a b"},
      {"set element = [  a b  ]", "  a b  "},
      {"set element = []", ""},
      {"set element = [x", "x"},
      {"set element = x]", "x"},
      {"set element = ]x[", "]x["},
      {"set element =x", "x"},
      {"set element = a = b", "a = b"},
      {"set element = </script>\"'\\${x}", "</script>\"'\\${x}"},
      {"set element = 开始升级", "开始升级"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Execute(c.action + " that className = field"), EXEC_DONE) << c.action;
    EXPECT_EQ(page.elements[2].value, c.value) << c.action;
  }
}

// Trimming serves only the comparison in the search: a property read hands over the text with its
// outer blanks.
TEST_F(ExecuteCommandTest, PropertyActionReadsIntoResultAndPaneUntrimmed) {
  EXPECT_EQ(Execute("innerText that className = zl"), EXEC_DONE);
  EXPECT_EQ(result, " 势力任务 ");
  EXPECT_EQ(panes.info, " 势力任务 ");
  // The property name must be the action's whole first word.
  EXPECT_EQ(Execute("classNameOf that tagName = SELECT"), EXEC_DONE);
  // The first command left a text in result, so an empty string here shows that a command which
  // does nothing still clears it.
  EXPECT_EQ(result, "");
  EXPECT_EQ(Logged(), (Messages{"innerText that className = zl",
                                "classNameOf that tagName = SELECT", "No motion"}));
}

// The result and the pane have different limits: all 5000 bytes reach the result, while the pane
// keeps the first 4096.
TEST_F(ExecuteCommandTest, APropertyReadIsWholeInTheResultAndCutInThePane) {
  page.Add({{"className", "long"}, {"innerHTML", std::string(5000, 'h')}});
  EXPECT_EQ(Execute("innerHTML that className = long"), EXEC_DONE);
  EXPECT_EQ(result, std::string(5000, 'h'));
  EXPECT_EQ(panes.info, std::string(4096, 'h'));
}

TEST_F(ExecuteCommandTest, BusyPageIsNotSearched) {
  page.busy = true;
  panes.info = "before";
  EXPECT_EQ(Execute("click element that title have 聚义厅"), EXEC_BUSY);
  EXPECT_EQ(Logged(), (Messages{"click element that title have 聚义厅", "Explorer is busy"}));
  EXPECT_EQ(panes.info, "before");
  EXPECT_EQ(page.calls, 0);
  // The end call is made even though no operation was begun: calls stays at 0 on a busy page.
  EXPECT_EQ(page.endCalls, 1);
}

// The pane is written only after an element has been found, so a failed search leaves what the
// user last saw.
TEST_F(ExecuteCommandTest, NotFoundKeepsThePane) {
  panes.info = "before";
  EXPECT_EQ(Execute("click element that className = nothing"), EXEC_NOT_FOUND);
  EXPECT_EQ(panes.info, "before");
}

// An action whose call was made is reported as sent, never as busy: the page may have done it
// (the in-memory page does). A read without an answer is busy.
TEST(ExecuteCommandTimeOutTest, AnActionWithoutAnswerIsSentAReadIsBusy) {
  struct Case {
    std::string line;
    PageStatus status;  // of the round trip after the list's with its first read: read all and act
    ExecResult expected;
    std::string message;
  };
  const std::string sent = "Action sent; the page did not answer in time";
  const Case cases[] = {
      {"click element that className = zl", PageStatus::kBusy, EXEC_DONE, sent},
      {"select 1 that className = list", PageStatus::kBusy, EXEC_DONE, sent},
      {"set element = x that className = field", PageStatus::kBusy, EXEC_DONE, sent},
      {"innerText that className = zl", PageStatus::kBusy, EXEC_BUSY, "Explorer is busy"},
      {"innerText that className = zl", PageStatus::kGone, EXEC_NOT_FOUND, "Element not found"},
  };
  // The page that searches by itself fails its one call; the other, the call after the list's.
  for (const bool searchesByItself : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.line + (searchesByItself ? " (one call)" : " (reads)"));
      CStandardPage world;
      world.page.searchesByItself = searchesByItself;
      // Calls are counted from 0. A page that searches by itself makes just one, number 0.
      // Otherwise call 0 takes the list and reads the first condition's property, and call 1 reads
      // all properties and acts; each line has one condition, so nothing comes between them.
      world.page.failingCall = searchesByItself ? 0 : 1;
      world.page.failingStatus = c.status;
      EXPECT_EQ(world.Execute(c.line), c.expected);
      EXPECT_EQ(world.Logged(), (Messages{c.line, c.message}));
      EXPECT_EQ(world.result, "");
      // In this table EXEC_DONE coincides with the lines that act. Their call was sent exactly
      // once and not repeated after the time-out; the reads send no action.
      EXPECT_EQ(world.page.actionCalls, c.expected == EXEC_DONE ? 1 : 0);
      EXPECT_EQ(world.page.endCalls, 1);
    }
  }
}

// The flag silences the log only. The last command finds "zl" again, after the set had shown the
// field, so the pane must describe elements[0] even though that command had no value to set.
TEST_F(ExecuteCommandTest, LogFlagOffRunsTheSameStepsSilently) {
  EXPECT_EQ(Execute("click element that className = zl", false), EXEC_DONE);
  EXPECT_EQ(Execute("set element = v that className = field", false), EXEC_DONE);
  EXPECT_EQ(Execute("click element that className = nothing", false), EXEC_NOT_FOUND);
  EXPECT_EQ(Execute("set element that className = zl", false), EXEC_DONE);
  EXPECT_EQ(page.elements[0].clicks, 1);
  EXPECT_EQ(page.elements[2].value, "v");
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements[0].properties));
  EXPECT_EQ(panes.log, "");
  EXPECT_TRUE(Logged().empty());
}

// One call where the page searches by itself and the values can travel as data; otherwise the
// list with the first read, a read per further condition, the properties with the click.
TEST_F(ExecuteCommandTest, RoundTripsAreOneOrConditionsPlusAConstant) {
  // Far more matches than conditions, so that a read per element would stand out in the counts.
  // All 300 have the same className, and the one clicked is the first of them, with id 0.
  for (int i = 0; i < 300; ++i) page.Add({{"id", std::to_string(i)}, {"className", "many"}});
  struct Case {
    bool searchesByItself;
    std::string line;
    int calls, readPropertyCalls;
  };
  // Three conditions without the page's own search take 4 calls: the list with the first property,
  // two further reads, then the read of all properties with the click. The first three count as
  // property reads. In the second case the byte \xff is not valid UTF-8, so the command cannot
  // travel as data and takes the same path although the page could search by itself.
  const Case cases[] = {
      {true, "click element that className = many AND id != 5 AND title = ", 1, 0},
      {true, "click element that className = many AND id != 5 AND title no \xff", 4, 3},
      {false, "click element that className = many AND id != 5 AND title = ", 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    page.searchesByItself = c.searchesByItself;
    // The page is shared by the cases, so its counters start again for each; the clicks do not,
    // which is why the first match has 3 at the end.
    page.calls = page.readPropertyCalls = 0;
    EXPECT_EQ(Execute(c.line), EXEC_DONE);
    EXPECT_EQ(page.calls, c.calls);
    EXPECT_EQ(page.readPropertyCalls, c.readPropertyCalls);
  }
  EXPECT_EQ(page.elements.back().clicks, 0);
  EXPECT_EQ(page.elements[page.elements.size() - 300].clicks, 3);
}

// The engine tests again the element that the page found by itself: one whose texts fail the
// conditions is an error, which says whether the page acted on it before the engine could refuse.
TEST(ExecuteCommandMismatchTest, AnElementThatFailsTheConditionsIsAnError) {
  struct Case {
    std::string line;
    std::string message;
    int clicks;
  };
  // The page answers with "zl" although "list" was asked for. The click has already been made when
  // the engine compares the texts, so the message admits it. The read makes no action, and "zl" is
  // no drop-down list, so the select cannot take place either.
  const Case cases[] = {
      {"click element that className = list",
       "Error: the page found an element that fails the conditions and acted on it", 1},
      {"innerText that className = list",
       "Error: the page found an element that fails the conditions; nothing was done", 0},
      {"select 1 that className = list",
       "Error: the page found an element that fails the conditions; nothing was done", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CStandardPage world;
    world.page.narrows = false;
    world.page.answersElement = 0;  // className zl
    EXPECT_EQ(world.Execute(c.line), EXEC_DONE);
    EXPECT_EQ(world.Logged(), (Messages{c.line, c.message}));
    EXPECT_EQ(world.page.elements[0].clicks, c.clicks);
    // The mismatch is returned before the pane is written, so the wrong element's texts reach
    // neither the pane nor the result.
    EXPECT_EQ(world.panes.info, "");
    EXPECT_EQ(world.result, "");
  }
}

TEST_F(ExecuteCommandTest, MatchesValuesLiterally) {
  const std::string odd = "</script>\"'\\${x}";
  page.Add({{"innerText", odd}});
  EXPECT_EQ(Execute("click element that innerText = " + odd), EXEC_DONE);
  EXPECT_EQ(page.elements.back().clicks, 1);
  // The odd text contains ${x}, but "=" compares the whole text, and the value is not expanded, so
  // no element matches.
  EXPECT_EQ(Execute("click element that innerText = ${x}"), EXEC_NOT_FOUND);
}

// Uses a value of 102400 bytes to show that neither the parsing, the log nor the typing cuts a
// long line; the 4096-byte limit belongs to the information pane.
TEST_F(ExecuteCommandTest, LongLineIsLoggedAndMatchedWhole) {
  const std::string value(100 * 1024, 'v');
  const std::string line = "set element = " + value + " that className = field";
  EXPECT_EQ(Execute(line), EXEC_DONE);
  EXPECT_EQ(page.elements[2].value, value);
  EXPECT_EQ(Logged(), (Messages{line, "Value seted"}));
}

}  // namespace
