#include "engine/run_queued_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/executor_fixture.h"
#include "engine/find_element.h"

namespace {

using Messages = std::vector<std::string>;

// A page of the game's kinds of elements, and a task table of 32 rows.
class CQueueWorld : public CExecutorWorld {
 public:
  CQueueWorld() {
    page.Add({{"className", "zy"}, {"tagName", "DIV"}});
    page.Add({{"className", "list"}, {"tagName", "SELECT"}}, ElementKind::kSelect);
    page.Add({{"className", "hall"}, {"title", " 聚义厅 12 "}});
    page.Add({{"className", "gate"}, {"title", "城门"}});
    page.Add({{"className", "three"}, {"title", "a b  c"}});
    page.Add({{"className", "stubborn"}}, ElementKind::kSelect).refusesActions = true;
    page.Add({{"className", "field"}, {"tagName", "INPUT"}}, ElementKind::kInput);
    tasks->m_nTaskCount = 32;
    for (int row = 0; row < 32; ++row) tasks->m_tasks[row].levelText = "old";
  }

  bool RunLine(const std::string& line) { return RunQueuedCommand(ctx, *tasks, line); }

  std::unique_ptr<CTaskTable> tasks = std::make_unique<CTaskTable>();
};

TEST(RunQueuedCommandOutcomeTest, EachVerbLogsTheLineAndItsOutcome) {
  struct Case {
    std::string line;
    bool done;
    Messages messages;  // after the line
  };
  const std::string longLine(100 * 1024, 'q');
  const Case cases[] = {
      {"click element that className = zy", true, {"Ok"}},
      {"click element that className = stubborn", true, {}},
      {"click element that className = nothing", true, {"Element not found"}},
      {"select 1 that tagName = SELECT", true, {"Ok"}},
      {"select 1 that className = zy", true, {"Not a Selector"}},
      {"select 1 that className = stubborn", true, {}},
      {"select that tagName = SELECT", true, {"No motion"}},
      {"update level 3 that title have 聚义厅", true, {"Ok"}},
      {"update level 32 that title have 聚义厅", true, {}},
      {"update level -1 that title have 聚义厅", true, {}},
      {"update level that title have 聚义厅", true, {}},
      {"set element = [ x ] that className = field", true, {"Ok"}},
      {"set element = x that className = zy", true, {"Not a Input elment"}},
      {"set element x that className = field", true, {"No dest value"}},
      {"innerText that className = zy", true, {"No motion"}},
      {"click element", true, {"No motion"}},
      {"", true, {"No motion"}},
      {"   ", true, {"No motion"}},
      {longLine, true, {"No motion"}},
      {"click element that title = " + longLine, true, {"Element not found"}},
      {"click element that innerHTML = </script>\"'\\${x}", true, {"Element not found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line.substr(0, 80) + "'");
    CQueueWorld world;
    EXPECT_EQ(world.RunLine(c.line), c.done);
    Messages expected{c.line};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(world.Logged(), expected);
    EXPECT_EQ(world.page.endCalls, 1);
  }
}

class RunQueuedCommandTest : public ::testing::Test, public CQueueWorld {};

TEST_F(RunQueuedCommandTest, ClickTakesTheOrdinalsMatch) {
  page.Add({{"className", "cg"}});
  page.Add({{"className", "cg"}});
  EXPECT_TRUE(RunLine("click element2 that className = cg"));
  EXPECT_EQ(Logged().back(), "Element not found");
  page.Add({{"className", "cg"}});
  EXPECT_TRUE(RunLine("click element2 that className = cg"));
  EXPECT_EQ(page.elements.back().clicks, 1);
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements.back().properties));
  EXPECT_EQ(Logged().back(), "Ok");
}

TEST(RunQueuedCommandTrimTest, SearchComparesUntrimmed) {
  CQueueWorld world;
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
  EXPECT_TRUE(RunLine("select x that tagName = SELECT"));
  EXPECT_EQ(page.elements[1].selectedIndex, 0);
}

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
  EXPECT_EQ(tasks->m_tasks[1].levelText, "old");
}

TEST_F(RunQueuedCommandTest, UpdateLevelOutsideTheTableChangesNothing) {
  tasks->m_nTaskCount = 3;
  for (const char* line :
       {"update level 3 that title have 聚义厅", "update level -1 that title have 聚义厅",
        "update level 99999999999 that title have 聚义厅"}) {
    EXPECT_TRUE(RunLine(line)) << line;
    EXPECT_EQ(Logged().back(), line);
  }
  for (int row = 0; row < 32; ++row) EXPECT_EQ(tasks->m_tasks[row].levelText, "old") << row;
}

TEST_F(RunQueuedCommandTest, BusyPageIsRetriedAndLoggedEachTime) {
  page.busy = true;
  panes.info = "before";
  EXPECT_FALSE(RunLine("click element that className = zy"));
  EXPECT_FALSE(RunLine("click element that className = zy"));
  EXPECT_EQ(Logged(), (Messages{"click element that className = zy", "Explorer is busy",
                                "click element that className = zy", "Explorer is busy"}));
  EXPECT_EQ(panes.info, "before");
  EXPECT_EQ(page.calls, 0);
  EXPECT_EQ(page.endCalls, 2);
}

TEST_F(RunQueuedCommandTest, RoundTripWithoutAnswerAfterTheSearch) {
  struct Case {
    std::string line;
    PageStatus status;  // of the round trip after begin, read and read all
    bool done;
    std::string message;
  };
  const Case cases[] = {
      {"click element that className = zy", PageStatus::kBusy, false, "Explorer is busy"},
      {"select 1 that tagName = SELECT", PageStatus::kBusy, false, "Explorer is busy"},
      {"update level 3 that title have 聚义厅", PageStatus::kBusy, false, "Explorer is busy"},
      {"update level 3 that title have 聚义厅", PageStatus::kGone, true, "Element not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CQueueWorld world;
    world.page.failingCall = 3;
    world.page.failingStatus = c.status;
    EXPECT_EQ(world.RunLine(c.line), c.done);
    EXPECT_EQ(world.Logged(), (Messages{c.line, c.message}));
    EXPECT_EQ(world.tasks->m_tasks[3].levelText, "old");
    EXPECT_EQ(world.page.endCalls, 1);
  }
}

TEST_F(RunQueuedCommandTest, RoundTripsAreConditionsPlusAConstant) {
  for (int i = 0; i < 300; ++i) page.Add({{"className", "resources resources_1"}});
  EXPECT_TRUE(RunLine("update level 3 that className = resources resources_1 AND title no x"));
  EXPECT_EQ(page.readPropertyCalls, 3);  // two conditions, the title
  EXPECT_EQ(page.calls, 5);              // and begin, the element's eight properties
}

TEST_F(RunQueuedCommandTest, LineWithoutThatShowsTheFirstElement) {
  EXPECT_TRUE(RunLine("click element"));
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements[0].properties));
  EXPECT_EQ(page.elements[0].clicks, 0);
}

}  // namespace
