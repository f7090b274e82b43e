/*
 * Runs command lines through RunQueuedCommand and FindQueuedElement against an in-memory page,
 * then checks the returned outcome, the log, the information pane, the task rows and the number of
 * page calls. CQueueWorld supplies a small mixed page and a table of 32 rows, and its Outcome and
 * RunLine pass a line on without seams; tests that need a view, variables or retries fill
 * QueueSeams themselves. Tests that compare the whole log case by case give each case a world of
 * its own, while others run several lines over one page and look at the last entries. CGameWorld
 * imitates the game's page to run the built-in upgrade and check scripts.
 */
#include "engine/run_queued_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/find_element.h"
#include "tasks/task_table.h"
#include "testing/executor_world.h"

namespace {

using Messages = std::vector<std::string>;

// A page of the game's kinds of elements, and a task table of 32 rows.
class CQueueWorld : public CExecutorWorld {
 public:
  // The order of the elements matters: tests address zy as elements[0], the list as elements[1]
  // and the name field as elements[6]. A new element belongs at the end, and it must not match
  // conditions that a test expects to miss.
  CQueueWorld() {
    page.Add({{"className", "zy"}, {"tagName", "DIV"}});
    page.Add({{"className", "list"}, {"tagName", "SELECT"}}, ElementKind::kSelect);
    // The blanks around and inside the title serve the level tests: the outer ones must be dropped
    // and the inner one separates the name from the level, which leaves "12".
    page.Add({{"className", "hall"}, {"title", " 聚义厅 12 "}});
    page.Add({{"className", "gate"}, {"title", "城门"}});
    page.Add({{"className", "three"}, {"title", "a b  c"}});
    // It is a select so that both a click and a select get as far as the action, which the element
    // then refuses.
    page.Add({{"className", "stubborn"}}, ElementKind::kSelect).refusesActions = true;
    page.Add({{"className", "name"}, {"tagName", "INPUT"}, {"innerText", " 张三 "}},
             ElementKind::kInput);
    page.Add({{"className", "short"}}, ElementKind::kSelect).optionCount = 2;
    page.Add({{"className", "notes"}, {"tagName", "TEXTAREA"}}, ElementKind::kTextArea);
    page.Add({{"className", "locked"}}, ElementKind::kInput).readOnly = true;
    // Row 31 is thereby the last valid one, and 32 the first that "update level" has to refuse.
    tasks->m_nTaskCount = 32;
    // The marker tells an untouched row from one that was given an empty level.
    for (int row = 0; row < 32; ++row) tasks->m_tasks[row].levelText = "old";
  }

  // The default seams apply here: no view, no variables, and a miss ends the line instead of being
  // held.
  LineOutcome Outcome(const std::string& line) { return RunQueuedCommand(ctx, *tasks, line); }
  // Whether the line left the queue.
  bool RunLine(const std::string& line) { return Outcome(line) != LineOutcome::kBusy; }

  // The initializer runs before the constructor's body, which already fills the rows through this
  // pointer.
  std::unique_ptr<CTaskTable> tasks = std::make_unique<CTaskTable>();
};

// The log must hold the line and the listed messages and nothing else, so a second message or a
// missing one fails the case. An empty list means that the line itself is the whole log, as for a
// property read or a refused action.
TEST(RunQueuedCommandOutcomeTest, EachVerbLogsTheLineAndItsOutcome) {
  constexpr LineOutcome kDone = LineOutcome::kDone;
  constexpr LineOutcome kNotFound = LineOutcome::kNotFound;
  constexpr LineOutcome kOther = LineOutcome::kOther;
  struct Case {
    std::string line;
    LineOutcome outcome;
    Messages messages;  // after the line
  };
  // These 102400 characters are used once as a line without a verb and once as the value of a
  // condition; both have to end normally and be logged in full.
  const std::string longLine(100 * 1024, 'q');
  // A condition that cannot be read ends here as kNotFound, the same outcome as a miss, so the
  // message is what tells the two apart. Among the unreadable ones are "title=x" without blanks
  // around the sign, "classname" in the wrong case and a trailing AND. The "${x}" in the last case
  // is plain text, since no variables are passed.
  const Case cases[] = {
      {"click element that className = zy", kDone, {"Ok"}},
      {"frame that className = zy", kNotFound, {"Not a frame or iframe element"}},
      {"click element that className = stubborn", kOther, {}},
      {"click element that className = nothing", kNotFound, {"Element not found"}},
      {"select 1 that tagName = SELECT", kDone, {"Ok"}},
      {"select 1 that className = zy", kNotFound, {"Not a Selector"}},
      {"select 1 that className = stubborn", kOther, {}},
      {"select that tagName = SELECT", kOther, {"No motion"}},
      {"select 2 that className = short", kOther, {"No such option"}},
      {"click element that className ~ zy", kNotFound, {"Bad condition: className ~ zy"}},
      {"update level 3 that title have 聚义厅 AND title=x", kNotFound, {"Bad condition: title=x"}},
      {"update level 3 that title have 聚义厅", kDone, {"Ok"}},
      {"update level 32 that title have 聚义厅", kOther, {"No such task row: 32"}},
      {"update level 99 that title have 聚义厅", kOther, {"No such task row: 99"}},
      {"update level -1 that title have 聚义厅", kOther, {"No such task row: -1"}},
      {"update level that title have 聚义厅", kOther, {"No such task row: "}},
      {"set element = x that className = name", kDone, {"Ok"}},
      {"set element = x that className = zy", kNotFound, {"Not a Input elment"}},
      {"set element that className = name", kOther, {"No dest value"}},
      {"set element = x that className = nothing", kNotFound, {"Element not found"}},
      {"fill element = x that className = notes", kDone, {"Ok"}},
      {"fill element = x that className = zy", kNotFound, {"Not a text field"}},
      {"set element = x that className = locked", kOther, {"Field is read-only"}},
      {"press Tab element that className = name", kDone, {"Ok"}},
      {"press Tab5 element that className = name",
       kNotFound,
       {"Unknown key: Tab5; the keys are Enter, Tab, Escape, Space, Backspace, Left, Right, Up, "
        "Down, Home, End, PageUp, PageDown"}},
      {"press Tab element that className = zy AND",
       kNotFound,
       {"Bad condition: className = zy AND"}},
      {"set element = x that className ~ name", kNotFound, {"Bad condition: className ~ name"}},
      {"set element = x that classname = name", kNotFound, {"Bad condition: classname = name"}},
      {"click element that className = zy AND ", kNotFound, {"Bad condition: className = zy AND"}},
      {"innerText that className = zy", kDone, {}},
      {"outerHTML that className = nothing", kNotFound, {"Element not found"}},
      {"title that id != x AND className=name", kNotFound, {"Bad condition: className=name"}},
      {"click element", kOther, {"No motion"}},
      {"", kOther, {"No motion"}},
      {"   ", kOther, {"No motion"}},
      {longLine, kOther, {"No motion"}},
      {"click element that title = " + longLine, kNotFound, {"Element not found"}},
      {"click element that innerHTML = </script>\"'\\${x}", kNotFound, {"Element not found"}},
  };
  for (const Case& c : cases) {
    // The cut keeps the very long line from flooding the output of a failure.
    SCOPED_TRACE("line '" + c.line.substr(0, 80) + "'");
    CQueueWorld world;
    EXPECT_EQ(world.Outcome(c.line), c.outcome);
    Messages expected{c.line};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(world.Logged(), expected);
    // The page is ended exactly once per command, also for lines that fail before any search, such
    // as the empty one.
    EXPECT_EQ(world.page.endCalls, 1);
  }
}

// GoogleTest builds a new fixture object for each test, so page, log and rows start afresh there,
// but the lines within one test see what earlier lines left behind.
class RunQueuedCommandTest : public ::testing::Test, public CQueueWorld {};

// Without a view, the element is focused and no key is pressed.
TEST_F(RunQueuedCommandTest, AKeyNeedsAViewThatTakesIt) {
  // This context is given just the page, the panes and the log. With the world's own ctx the same
  // line ends in "Ok", as the table above shows.
  CommandContext noView{page, panes, log};
  EXPECT_EQ(RunQueuedCommand(noView, *tasks, "press Tab element that className = name"),
            LineOutcome::kOther);
  EXPECT_EQ(Logged(), (Messages{"press Tab element that className = name",
                                "Key not pressed: the view takes no keys"}));
  EXPECT_TRUE(page.keysPressed.empty());
}

TEST_F(RunQueuedCommandTest, FrameTopChoosesTheTopDocumentWithoutACall) {
  // A path that is not empty makes the later check meaningful: the line itself has to clear it.
  page.framePath = {1, 0};
  EXPECT_EQ(Outcome("frame top"), LineOutcome::kDone);
  EXPECT_EQ(Logged(), (Messages{"frame top", "Ok"}));
  EXPECT_TRUE(page.framePath.empty());
  EXPECT_EQ(page.calls, 0);
}

// Ordinals count from 0, so "element2" means the third match. With two elements of the class,
// numbers 0 and 1, the line finds nothing; once a third is added, that one is clicked.
TEST_F(RunQueuedCommandTest, ClickTakesTheOrdinalsMatch) {
  page.Add({{"className", "cg"}});
  page.Add({{"className", "cg"}});
  // True says no more than that the line left the queue: a miss does that as well, which is why
  // the log is checked next.
  EXPECT_TRUE(RunLine("click element2 that className = cg"));
  EXPECT_EQ(Logged().back(), "Element not found");
  page.Add({{"className", "cg"}});
  EXPECT_TRUE(RunLine("click element2 that className = cg"));
  EXPECT_EQ(page.elements.back().clicks, 1);
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements.back().properties));
  EXPECT_EQ(Logged().back(), "Ok");
}

// The same line is run by both paths over a class name with a leading blank. The queue compares "
// zy" with "zy" as they are and misses, while ExecuteCommand, called as below, finds and clicks
// the element.
TEST(RunQueuedCommandTrimTest, SearchComparesUntrimmed) {
  CQueueWorld world;
  // The world's own zy element would match the condition, so it has to go first; the padded one
  // then becomes elements[0].
  world.page.elements.clear();
  world.page.Add({{"className", " zy"}});
  EXPECT_TRUE(world.RunLine("click element that className = zy"));
  EXPECT_EQ(world.Logged().back(), "Element not found");
  std::string result;
  EXPECT_EQ(ExecuteCommand(world.ctx, "click element that className = zy", result, true),
            EXEC_DONE);
  EXPECT_EQ(world.page.elements[0].clicks, 1);
}

TEST_F(RunQueuedCommandTest, SelectReadsTheOptionNumber) {
  EXPECT_TRUE(RunLine("select 2 that tagName = SELECT"));
  EXPECT_EQ(page.elements[1].selectedIndex, 2);
  // Text that is no number counts as 0 and the selection still takes place, here moving the list
  // from 2 back to 0. Leaving the number out altogether is different: that line ends with "No
  // motion".
  EXPECT_TRUE(RunLine("select x that tagName = SELECT"));
  EXPECT_EQ(page.elements[1].selectedIndex, 0);
}

// The level is what follows the first blank of the title once its outer blanks are gone: " 聚义厅 12
// " gives "12", and "a b  c" gives "b  c" with both inner blanks kept. A title without a blank,
// "城门", is stored whole, and an element without a title stores an empty text and still ends in
// "Ok". Rows 0 and 31 are the two ends of the table.
TEST_F(RunQueuedCommandTest, UpdateLevelStoresTheLevelOfTheTitle) {
  struct Case {
    std::string line;
    int row;
    std::string level;
  };
  const Case cases[] = {
      {"update level 3 that title have 聚义厅", 3, "12"},
      {"update level 0 that className = gate", 0, "城门"},
      {"update level 31 that className = three", 31, "b  c"},
      {"update level 5 that className = zy", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RunLine(c.line)) << c.line;
    EXPECT_EQ(tasks->m_tasks[c.row].levelText, c.level) << c.line;
    EXPECT_EQ(Logged().back(), "Ok") << c.line;
  }
  // Row 1 is named by none of the cases, so it shows that a write stays in its own row.
  EXPECT_EQ(tasks->m_tasks[1].levelText, "old");
}

TEST_F(RunQueuedCommandTest, UpdateLevelOutsideTheTableChangesNothing) {
  // The limit is the current count, not the storage: rows 3 to 31 exist in the array, yet row 3
  // must now be refused.
  tasks->m_nTaskCount = 3;
  // The last number does not fit a 32-bit int. It has to be refused rather than wrapped into some
  // valid row, and the message repeats it as written.
  for (const char* row : {"3", "-1", "99999999999"}) {
    const std::string line = std::string("update level ") + row + " that title have 聚义厅";
    EXPECT_TRUE(RunLine(line)) << line;
    EXPECT_EQ(Logged().back(), std::string("No such task row: ") + row);
  }
  for (int row = 0; row < 32; ++row) EXPECT_EQ(tasks->m_tasks[row].levelText, "old") << row;
}

// Without holdNotFound or lineLogged, each try of a busy line logs the line and the message again.
// Nothing may have happened on the page by then, because the line will be run once more from the
// start.
TEST_F(RunQueuedCommandTest, BusyPageIsRetriedAndLoggedEachTime) {
  page.busy = true;
  panes.info = "before";
  EXPECT_FALSE(RunLine("click element that className = zy"));
  EXPECT_FALSE(RunLine("click element that className = zy"));
  EXPECT_EQ(Logged(), (Messages{"click element that className = zy", "Explorer is busy",
                                "click element that className = zy", "Explorer is busy"}));
  EXPECT_EQ(panes.info, "before");
  EXPECT_EQ(page.calls, 0);
  // A try that ends busy still ends its use of the page, so two tries give two.
  EXPECT_EQ(page.endCalls, 2);
}

// A line that is to be tried again (--timeout) answers a missing element as busy and logs nothing
// of the miss, its line only on its first try; what is found, or a condition that cannot be read,
// ends as ever.
TEST_F(RunQueuedCommandTest, AMissHeldForATryAgainIsNotLogged) {
  const std::string missing = "click element that className = later";
  QueueSeams held;
  // From here on a miss is answered as kBusy, which keeps the line in the queue.
  held.holdNotFound = true;
  EXPECT_EQ(RunQueuedCommand(ctx, *tasks, missing, held), LineOutcome::kBusy);
  // The seams are passed as const, so the caller has to remember that the first try logged the
  // line. Left false, the second try would log it again.
  held.lineLogged = true;
  EXPECT_EQ(RunQueuedCommand(ctx, *tasks, missing, held), LineOutcome::kBusy);
  EXPECT_EQ(Logged(), Messages{missing});
  page.Add({{"className", "later"}});
  EXPECT_EQ(RunQueuedCommand(ctx, *tasks, missing, held), LineOutcome::kDone);
  // The try that succeeds adds just its outcome, since the line already stands in the log from the
  // first try.
  EXPECT_EQ(Logged(), (Messages{missing, "Ok"}));
  // Waiting cannot make an unreadable condition readable, so the hold does not apply and the line
  // ends at once.
  EXPECT_EQ(RunQueuedCommand(ctx, *tasks, "click element that bogus = 1", held),
            LineOutcome::kNotFound);
  // The three entries are the first line, its "Ok" and the bad condition. The second line is
  // missing from the log because lineLogged is still true.
  EXPECT_EQ(Logged().size(), 3u);
  EXPECT_TRUE(Logged().back().starts_with("Bad condition")) << Logged().back();
}

// A line whose action was sent is done, answered or not: run again, it would do it twice.
TEST_F(RunQueuedCommandTest, RoundTripWithoutAnswerAfterTheSearch) {
  struct Case {
    std::string line;
    PageStatus status;  // of the round trip after the list's with its first read: read all and act
    bool done;
    std::string message;
  };
  const std::string sent = "Action sent; the page did not answer in time";
  // "update level" merely reads from the page, so a busy answer can send it back to the queue
  // without doing anything twice. An element that is gone counts as a miss and ends the line.
  const Case cases[] = {
      {"click element that className = zy", PageStatus::kBusy, true, sent},
      {"select 1 that tagName = SELECT", PageStatus::kBusy, true, sent},
      {"set element = x that className = name", PageStatus::kBusy, true, sent},
      {"update level 3 that title have 聚义厅", PageStatus::kBusy, false, "Explorer is busy"},
      {"update level 3 that title have 聚义厅", PageStatus::kGone, true, "Element not found"},
  };
  // The page that searches by itself fails its one call; the other, the call after the list's.
  for (const bool searchesByItself : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.line + (searchesByItself ? " (one call)" : " (reads)"));
      CQueueWorld world;
      world.page.searchesByItself = searchesByItself;
      // Calls are numbered from 0: the single call of the searching page fails, or the second call
      // of the page that is read step by step.
      world.page.failingCall = searchesByItself ? 0 : 1;
      world.page.failingStatus = c.status;
      EXPECT_EQ(world.RunLine(c.line), c.done);
      EXPECT_EQ(world.Logged(), (Messages{c.line, c.message}));
      // Neither a busy answer nor a vanished element may overwrite the row's level, not even with
      // an empty text.
      EXPECT_EQ(world.tasks->m_tasks[3].levelText, "old");
      EXPECT_EQ(world.page.endCalls, 1);
    }
  }
}

// Every line of the built-in scripts reaches the search: a page without elements finds nothing
// for each.
TEST(RunQueuedCommandBuiltInTest, EveryBuiltInLineIsReadable) {
  CTaskTable tasks;
  tasks.AddBuiltInTasks();
  ASSERT_EQ(tasks.m_nTaskCount, 32);
  int lines = 0;
  for (int row = 0; row < tasks.m_nTaskCount; ++row) {
    for (const std::string& script :
         {tasks.m_tasks[row].upgradeScript, tasks.m_tasks[row].checkScript}) {
      // Each pass takes the text up to the next line break, so a script has to end its last line
      // with one; a remainder without it would not be run.
      for (size_t start = 0, end; (end = script.find('\n', start)) != std::string::npos;
           start = end + 1) {
        const std::string line = script.substr(start, end - start);
        // Wait lines are neither run nor counted.
        if (line.starts_with("wait")) continue;
        SCOPED_TRACE(line);
        CExecutorWorld world;
        // The outcome alone would not prove that the line was understood, because a bad condition
        // gives kNotFound too. The exact message in the log below settles it.
        EXPECT_EQ(RunQueuedCommand(world.ctx, tasks, line), LineOutcome::kNotFound);
        EXPECT_EQ(world.Logged(), (Messages{line, "Element not found"}));
        ++lines;
      }
    }
  }
  // More than two lines per row on average, 64 being 2 times 32. The check keeps the test from
  // passing with empty scripts, where the loop would run nothing.
  EXPECT_GT(lines, 64);
}

// One call where the page searches by itself (the title read from its answer); otherwise a read
// per condition and the title, the first in the list's call, and the element's properties.
TEST_F(RunQueuedCommandTest, RoundTripsAreOneOrConditionsPlusAConstant) {
  // With 300 matching elements, a search that asked the page once per element would go far beyond
  // the few calls allowed below.
  for (int i = 0; i < 300; ++i) page.Add({{"className", "resources resources_1"}});
  const std::string line = "update level 3 that className = resources resources_1 AND title no x";
  EXPECT_TRUE(RunLine(line));
  EXPECT_EQ(page.calls, 1);
  page.searchesByItself = false;
  page.calls = 0;
  EXPECT_TRUE(RunLine(line));
  // The three reads are className and title for the two conditions and title again for the level.
  // This counter was not reset, so the number covers both runs.
  EXPECT_EQ(page.readPropertyCalls, 3);
  // The first read travels with the list's call, which makes three calls for the reads; the fourth
  // fetches the properties of the element found.
  EXPECT_EQ(page.calls, 4);
}

// Without "that" there is no action: the first element of the page is shown in the information
// pane but not clicked, and the table above expects "No motion" for such a line.
TEST_F(RunQueuedCommandTest, LineWithoutThatShowsTheFirstElement) {
  EXPECT_TRUE(RunLine("click element"));
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements[0].properties));
  EXPECT_EQ(page.elements[0].clicks, 0);
}

// The set and property-reading verbs of the command line work in the queue too, with the
// queue's untrimmed search and its "Ok".
TEST_F(RunQueuedCommandTest, SetAndPropertyReadsAsOnTheCommandLine) {
  // The reference points into page.elements, so no element is added to the page while it is in
  // use.
  MemoryElement& name = page.elements[6];
  // Brackets mark where the value begins and ends. They are not part of it, but the blanks inside
  // them are, so "[  李 四 ]" puts two blanks in front and one behind.
  EXPECT_EQ(Outcome("set element = [  李 四 ] that className = name"), LineOutcome::kDone);
  EXPECT_EQ(page.elements[6].value, "  李 四 ");
  // Empty brackets are a value, the empty text, and clear the field. A line with no "=" at all
  // ends with "No dest value" instead.
  EXPECT_EQ(Outcome("set element = [] that tagName = INPUT"), LineOutcome::kDone);
  EXPECT_EQ(name.value, "");
  EXPECT_EQ(Logged().back(), "Ok");

  EXPECT_EQ(Outcome("innerText that className = name"), LineOutcome::kDone);
  EXPECT_EQ(panes.info, " 张三 ");
  // A property read that succeeds adds no "Ok"; the text goes to the pane and the line stays the
  // last entry.
  EXPECT_EQ(Logged().back(), "innerText that className = name");

  // Untrimmed: the blanks around 张三 are part of the text compared.
  EXPECT_EQ(Outcome("set element = x that innerText = 张三"), LineOutcome::kNotFound);
  std::string result;
  // The command line's path finds the field by the same condition that the queue has just missed,
  // and the "x" proves which element was set.
  EXPECT_EQ(ExecuteCommand(ctx, "set element = x that innerText = 张三", result, true), EXEC_DONE);
  EXPECT_EQ(name.value, "x");

  // Both the action and the read have to leave field and pane as they are, so that a later try
  // starts from the same state.
  page.busy = true;
  panes.info = "before";
  EXPECT_EQ(Outcome("set element = y that className = name"), LineOutcome::kBusy);
  EXPECT_EQ(Outcome("title that className = name"), LineOutcome::kBusy);
  EXPECT_EQ(name.value, "x");
  EXPECT_EQ(panes.info, "before");
  const Messages logged = Logged();
  // The log still holds the entries of the earlier lines, so just the last four are compared.
  EXPECT_EQ(Messages(logged.end() - 4, logged.end()),
            (Messages{"set element = y that className = name", "Explorer is busy",
                      "title that className = name", "Explorer is busy"}));
}

// A view that refuses every address and saves pictures only into files named ok.png.
class CRefusingView : public IViewControl {
 public:
  // A false answer is what turns a goto line into the "Bad address" message with its outcome.
  bool Navigate(const std::string&) override { return false; }
  void Reload() override {}
  // The view receives the file name with the variable already replaced, so its error text carries
  // the value. It is the way by which a value can reach the log from outside the command code, and
  // the concealing log has to catch it.
  bool SaveSnapshot(const std::string& file, std::string* error) override {
    if (file.ends_with("ok.png")) return true;
    *error = "Cannot save " + file;
    return false;
  }
};

// Lines that hold a secret end in every way a queued line ends; through the log of the window,
// no log line and no line of the log pane holds the secret, and a line about the line's text
// shows the variable's name where the value was.
TEST(RunQueuedCommandSecretTest, NoOutcomeLogsAVariablesValue) {
  // The value contains an "=" and a blank, characters that commands and conditions use themselves,
  // so it is also tested that such a value is still recognized and concealed after the line was
  // taken apart.
  const std::string secret = "s3cr=t pa55";
  CVariables variables;
  variables.Set("pw", secret);
  std::string tooMany = "click element that id = ${pw}";
  // One condition stands in the line already, so the loop brings it to kMaxConditions + 1, that is
  // 11 where 10 are allowed.
  for (int i = 0; i < kMaxConditions; ++i) tooMany += " AND title = ${pw}";
  struct Case {
    std::string line;
    std::string message;  // the log line after the line, as shown
  };
  const Case cases[] = {
      {"set element = [${pw}] that className = name", "Ok"},
      {"set element = [${pw}] that className = nothing", "Element not found"},
      {"set element = [${pw}] that className = zy", "Not a Input elment"},
      {"click element that className ~ ${pw}", "Bad condition: className ~ ${pw}"},
      {"click element that id != x AND title=${pw}", "Bad condition: title=${pw}"},
      {tooMany, "Too many conditions: at most 10"},
      {"${pw}", "No motion"},
      {"goto http://${pw}/", "Bad address: http://${pw}/"},
      {"screenshot /no/${pw}.png", "Cannot save /no/${pw}.png"},
      {"screenshot ${pw}ok.png", "Screenshot saved: ${pw}ok.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CQueueWorld world;
    // The wrapper passes concealed text on to the world's log, so Logged() shows what really came
    // out. It keeps references to that log and to the variables, and both have to outlive it.
    CConcealingLog shown(world.log, variables);
    CommandContext ctx{world.page, world.panes, shown};
    CRefusingView view;
    // The braces fill the seams in the order of their fields: view, variables, onRead. The two
    // retry flags keep their defaults.
    RunQueuedCommand(ctx, *world.tasks, c.line, {&view, &variables, {}});
    EXPECT_EQ(world.Logged(), (Messages{c.line, c.message}));
    EXPECT_EQ(world.panes.log.find(secret), std::string::npos);
  }
  CQueueWorld world;
  CConcealingLog shown(world.log, variables);
  CommandContext ctx{world.page, world.panes, shown};
  // The condition cannot be read because of "~". As FindQueuedElement does not log its line, the
  // reason is the first entry of this world's log.
  const std::string waitLine = "wait until that title ~ ${pw}";
  EXPECT_EQ(FindQueuedElement(ctx, waitLine, &variables), LineOutcome::kOther);
  world.page.busy = true;
  // A set line needs no view, so none is given. The page is busy by now, which covers the
  // remaining way for a line to end.
  RunQueuedCommand(ctx, *world.tasks, "set element = [${pw}] that className = name",
                   {nullptr, &variables, {}});
  EXPECT_EQ(world.Logged(),
            (Messages{"Bad condition: title ~ ${pw}", "set element = [${pw}] that className = name",
                      "Explorer is busy"}));
  EXPECT_EQ(world.panes.log.find(secret), std::string::npos);
}

TEST_F(RunQueuedCommandTest, FindQueuedElementSearchesWithoutActingOrLogging) {
  EXPECT_EQ(FindQueuedElement(ctx, "wait until that className = zy"), LineOutcome::kDone);
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements[0].properties));
  EXPECT_EQ(FindQueuedElement(ctx, "wait until that innerText = 张三"), LineOutcome::kNotFound);
  // The page's text has a blank on both sides and the value has none in front, so this misses
  // whatever becomes of its trailing blank. It also shows that the second condition counts, as
  // className alone would match.
  EXPECT_EQ(FindQueuedElement(ctx, "wait until that className = name AND innerText = 张三 "),
            LineOutcome::kNotFound);
  page.busy = true;
  EXPECT_EQ(FindQueuedElement(ctx, "wait until that className = zy"), LineOutcome::kBusy);
  // Hits, misses and a busy page are all silent here; the caller decides what to log.
  EXPECT_TRUE(Logged().empty());
  for (const MemoryElement& element : page.elements) {
    EXPECT_EQ(element.clicks, 0);
    EXPECT_FALSE(element.value || element.selectedIndex);
  }
}

// The game as the built-in tasks see it: the three view links, the 18 fields, the 13 buildings,
// the faction task and the upgrade panel's two buttons.
class CGameWorld : public CExecutorWorld {
 public:
  // The order fixes the indexes that the last test relies on: links 0 to 2, fields 3 to 20,
  // buildings 21 to 33, the faction task 34, then the cancel button 35 and the start button 36.
  // Fields, buildings and faction task together make 32 items, one per row.
  CGameWorld() {
    for (const char* link : {"zy", "cg", "zl"}) page.Add({{"className", link}, {"tagName", "A"}});
    for (int field = 0; field < 18; ++field) {
      // Each field has a level of its own, "田0 1" up to "田17 18", so reading the wrong field shows
      // in the row. The class resources_1 is also the beginning of resources_10 to resources_17,
      // which a careless comparison would mix up.
      page.Add({{"className", "resources resources_" + std::to_string(field)},
                {"title", "田" + std::to_string(field) + " " + std::to_string(field + 1)}});
    }
    for (const char* building : {"官邸", "粮仓", "仓库", "兵舍", "暗仓", "中军帐", "兵器司", "校场",
                                 "招贤馆", "集市", "冶铁监", "城墙", "聚义厅"})
      page.Add({{"title", std::string(building) + " 7"}});
    page.Add({{"innerText", "势力任务"}});
    page.Add({{"className", "send-btn5"}, {"outerHTML", "<a class=\"send-btn5\">取消</a>"}});
    // Both buttons share one class and differ in their text. The cancel button comes first, so a
    // line that went by the class alone would click that one.
    page.Add({{"className", "send-btn5"}, {"outerHTML", "<a class=\"send-btn5\">开始升级</a>"}});
    tasks->AddBuiltInTasks();
  }

  // Runs every line of script; each must end done with "Ok".
  void RunScript(const std::string& script) {
    // An empty script contains no line break, so nothing is run and nothing is checked.
    std::string::size_type start = 0;
    for (auto end = script.find('\n'); end != std::string::npos; end = script.find('\n', start)) {
      const std::string line = script.substr(start, end - start);
      EXPECT_EQ(RunQueuedCommand(ctx, *tasks, line), LineOutcome::kDone) << line;
      const Messages logged = Logged();
      // The log grows over the whole script, so the last two entries are the ones that belong to
      // this line.
      EXPECT_EQ(Messages(logged.end() - 2, logged.end()), (Messages{line, "Ok"}));
      start = end + 1;
    }
  }

  std::unique_ptr<CTaskTable> tasks = std::make_unique<CTaskTable>();
};

TEST(RunQueuedCommandBuiltInTest, EveryRowUpgradesAndChecksItsOwnItem) {
  for (int row = 0; row < 32; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    CGameWorld world;
    // The reference reaches into the world's table, so the level read further down is the one that
    // the check script has stored.
    const TaskEntry& task = world.tasks->m_tasks[row];
    world.RunScript(task.upgradeScript);
    // The item of the row's second line, and the start button, were clicked once each.
    std::vector<int> clicked;
    // Counting starts after the three view links, since clicks on those are not clicks on an item.
    for (int i = 3; i < static_cast<int>(world.page.elements.size()); ++i) {
      if (world.page.elements[i].clicks > 0) clicked.push_back(i);
    }
    // The assertion has to come before front() and back(), which must not be called on an empty
    // list; it leaves the test when the count is wrong.
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked.back(), static_cast<int>(world.page.elements.size()) - 1);
    // Indexes were collected in rising order and the start button is the last element, so the
    // front one is the item.
    const ElementProperties& item = world.page.elements[clicked.front()].properties;

    world.RunScript(task.checkScript);
    // The faction task has no level to check: its script is empty, its element is known by its
    // text, and the comparison of levels is skipped.
    if (row == 31) {
      EXPECT_EQ(task.checkScript, "");
      EXPECT_EQ(item.innerText, "势力任务");
      continue;
    }
    // The level is the title's text after its blank.
    EXPECT_EQ(task.levelText, item.title.substr(item.title.find(' ') + 1));
    // The whole storage is searched, and the other rows must still have the empty level they
    // started with.
    for (int other = 0; other < kMaxTasks; ++other) {
      if (other != row) {
        EXPECT_EQ(world.tasks->m_tasks[other].levelText, "") << other;
      }
    }
  }
}

}  // namespace
