/*
 * Pins down what the task table holds after rows are added: the scripts, groups and names of the
 * built-in rows, the untouched rows behind them, and how AddTask treats the row index and a full
 * table. The expected scripts are spelled out in full instead of being joined from parts, so a
 * change in how the table assembles them shows up as a differing row. Row order matters
 * throughout, because a row's index is written into its check script. Each test reads the table's
 * public array and count directly and starts from a table of its own.
 */
#include "tasks/task_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One expected row, matched to the table by position. The index in a check script is the row's
// place in the table, not the number of the item: row 6 upgrades resources_2, and its check script
// says "update level 6 that className = resources resources_2". Moving a row therefore means
// renumbering the check scripts that shift with it.
struct ExpectedRow {
  int group;
  // Three commands, each ended by "\n": open the view, pick the item in it, press the upgrade
  // button.
  const char* upgradeScript;
  // Two commands, opening the view and reading the level, or an empty string for a row whose level
  // can't be read back.
  const char* checkScript;
};

// The built-in rows as the game expects them, check scripts with each row's own index in place.
const ExpectedRow kExpectedRows[] = {
    {0,
     "click element that className = zy\nclick element that className = resources "
     "resources_1\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 0 that className = resources resources_1\n"},
    {0,
     "click element that className = zy\nclick element that className = resources "
     "resources_7\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 1 that className = resources resources_7\n"},
    {0,
     "click element that className = zy\nclick element that className = resources "
     "resources_8\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 2 that className = resources resources_8\n"},
    {0,
     "click element that className = zy\nclick element that className = resources "
     "resources_9\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 3 that className = resources resources_9\n"},
    {0,
     "click element that className = zy\nclick element that className = resources "
     "resources_10\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 4 that className = resources resources_10\n"},
    {0,
     "click element that className = zy\nclick element that className = resources "
     "resources_12\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 5 that className = resources resources_12\n"},
    {1,
     "click element that className = zy\nclick element that className = resources "
     "resources_2\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 6 that className = resources resources_2\n"},
    {1,
     "click element that className = zy\nclick element that className = resources "
     "resources_6\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 7 that className = resources resources_6\n"},
    {1,
     "click element that className = zy\nclick element that className = resources "
     "resources_11\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 8 that className = resources resources_11\n"},
    {1,
     "click element that className = zy\nclick element that className = resources "
     "resources_13\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 9 that className = resources resources_13\n"},
    {2,
     "click element that className = zy\nclick element that className = resources "
     "resources_3\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 10 that className = resources resources_3\n"},
    {2,
     "click element that className = zy\nclick element that className = resources "
     "resources_5\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 11 that className = resources resources_5\n"},
    {2,
     "click element that className = zy\nclick element that className = resources "
     "resources_15\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 12 that className = resources "
     "resources_15\n"},
    {2,
     "click element that className = zy\nclick element that className = resources "
     "resources_17\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 13 that className = resources "
     "resources_17\n"},
    {3,
     "click element that className = zy\nclick element that className = resources "
     "resources_0\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 14 that className = resources resources_0\n"},
    {3,
     "click element that className = zy\nclick element that className = resources "
     "resources_4\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 15 that className = resources resources_4\n"},
    {3,
     "click element that className = zy\nclick element that className = resources "
     "resources_14\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 16 that className = resources "
     "resources_14\n"},
    {3,
     "click element that className = zy\nclick element that className = resources "
     "resources_16\nclick element that className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = zy\nupdate level 17 that className = resources "
     "resources_16\n"},
    {4,
     "click element that className = cg\nclick element that title have 官邸\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 18 that title have 官邸\n"},
    {4,
     "click element that className = cg\nclick element that title have 粮仓\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 19 that title have 粮仓\n"},
    {4,
     "click element that className = cg\nclick element that title have 仓库\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 20 that title have 仓库\n"},
    {4,
     "click element that className = cg\nclick element that title have 兵舍\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 21 that title have 兵舍\n"},
    {4,
     "click element that className = cg\nclick element that title have 暗仓\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 22 that title have 暗仓\n"},
    {4,
     "click element that className = cg\nclick element that title have 中军帐\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 23 that title have 中军帐\n"},
    {4,
     "click element that className = cg\nclick element that title have 兵器司\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 24 that title have 兵器司\n"},
    {4,
     "click element that className = cg\nclick element that title have 校场\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 25 that title have 校场\n"},
    {4,
     "click element that className = cg\nclick element that title have 招贤馆\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 26 that title have 招贤馆\n"},
    {4,
     "click element that className = cg\nclick element that title have 集市\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 27 that title have 集市\n"},
    {4,
     "click element that className = cg\nclick element that title have 冶铁监\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 28 that title have 冶铁监\n"},
    {4,
     "click element that className = cg\nclick element that title have 城墙\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 29 that title have 城墙\n"},
    {4,
     "click element that className = cg\nclick element that title have 聚义厅\nclick element that "
     "className = send-btn5 AND outerHTML have 开始升级\n",
     "click element that className = cg\nupdate level 30 that title have 聚义厅\n"},
    {5,
     "click element that className = zl\nclick element that innerText = 势力任务\nclick element "
     "that className = send-btn5 AND outerHTML have 开始升级\n",
     ""},
};

// Compares the whole built-in table with the literal rows above, so adding, removing or reordering
// a built-in task needs the same change in kExpectedRows.
TEST(TaskTable, BuiltInRowsAreTheGameTasks) {
  CTaskTable table;
  table.AddBuiltInTasks();

  // This has to stop the test on a mismatch, because the loop below uses the table's count to
  // index kExpectedRows and would run past its end if the table had more rows.
  ASSERT_EQ(table.m_nTaskCount, static_cast<int>(std::size(kExpectedRows)));
  for (int row = 0; row < table.m_nTaskCount; ++row) {
    // Names the row in each failure message, which the comparisons in the loop don't do
    // themselves.
    SCOPED_TRACE("row " + std::to_string(row));
    const TaskEntry& entry = table.m_tasks[row];
    EXPECT_EQ(entry.group, kExpectedRows[row].group);
    EXPECT_EQ(entry.upgradeScript, kExpectedRows[row].upgradeScript);
    EXPECT_EQ(entry.checkScript, kExpectedRows[row].checkScript);
    // AddTask doesn't write the level text; it stays empty until SetLevelText records one.
    EXPECT_EQ(entry.levelText, "");
  }
  // Row 31 is the faction task, the one built-in kind without a level. Its pattern is empty, and
  // filling in the index leaves it empty because there is no "%d" to replace.
  EXPECT_EQ(table.m_tasks[31].checkScript, "");
}

// The names the demo game shows: field k is of kind k % 4 (农田, 伐木场, 采石场, 铁矿), a building
// and the faction task by the name that picks them.
TEST(TaskTable, BuiltInRowsCarryTheGameNames) {
  // In table order, not field order. Row 0 is field 1, and 1 % 4 = 1 gives 伐木场; row 4 is field 10,
  // and 10 % 4 = 2 gives 采石场; row 5 is field 12, and 12 % 4 = 0 gives 农田. From row 18 on, the name
  // is the text that the upgrade script searches for.
  const char* const expected[] = {
      "伐木场", "铁矿",   "农田",   "伐木场", "采石场", "农田",   "采石场", "采石场",
      "铁矿",   "伐木场", "铁矿",   "伐木场", "铁矿",   "伐木场", "农田",   "农田",
      "采石场", "农田",   "官邸",   "粮仓",   "仓库",   "兵舍",   "暗仓",   "中军帐",
      "兵器司", "校场",   "招贤馆", "集市",   "冶铁监", "城墙",   "聚义厅", "势力任务"};
  CTaskTable table;
  // Takes row 0 first, so the check of row 0 below also shows that the built-in name replaces
  // "kept".
  table.AddTask("x\n", 9, "", "kept");
  table.AddBuiltInTasks();
  ASSERT_EQ(table.m_nTaskCount, static_cast<int>(std::size(expected)));
  for (int row = 0; row < table.m_nTaskCount; ++row)
    EXPECT_EQ(table.m_tasks[row].name, expected[row]) << "row " << row;
  // Goes in right behind the 32 built-in rows, at index 32, and leaves out the name to get the
  // default empty one.
  table.AddTask("y\n", 1, "");
  EXPECT_EQ(table.m_tasks[32].name, "");
}

// Adding the built-in rows must touch nothing behind them; the rows there keep the default values
// of TaskEntry.
TEST(TaskTable, RowsBeyondTheBuiltInOnesStayEmpty) {
  CTaskTable table;
  table.AddBuiltInTasks();

  // Starts at the count, 32, and goes through to the last slot, 1023, so it covers unused capacity
  // and not rows in use.
  for (int row = table.m_nTaskCount; row < kMaxTasks; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const TaskEntry& entry = table.m_tasks[row];
    EXPECT_EQ(entry.group, 0);
    EXPECT_EQ(entry.upgradeScript, "");
    EXPECT_EQ(entry.levelText, "");
    EXPECT_EQ(entry.checkScript, "");
  }
}

// A second call must overwrite the rows and not append another 32, since AddBuiltInTasks sets the
// count to 0 before it adds.
TEST(TaskTable, AddBuiltInTasksStartsAgainFromRowZero) {
  CTaskTable table;
  // Group 9 is used by no built-in row, so finding group 0 in row 0 below proves that this row was
  // overwritten.
  table.AddTask("x\n", 9, "");
  table.AddBuiltInTasks();
  table.AddBuiltInTasks();

  EXPECT_EQ(table.m_nTaskCount, 32);
  EXPECT_EQ(table.m_tasks[0].group, 0);
  // Had the second call carried on from the old count, it would have filled this row, the first
  // one behind the built-in ones.
  EXPECT_EQ(table.m_tasks[32].upgradeScript, "");
}

// Checks the replacement through AddTask, as the function that does it is local to task_table.cc.
TEST(TaskTable, CheckPatternGetsTheRowIndexInItsFirstConversion) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // Only the first "%d" is replaced, wherever it stands: "%d and %d" keeps its second one, while
  // in "%s %n %x %d" the search passes over three other conversions to reach it. A pattern without
  // "%d", the empty one included, comes back unchanged.
  const Case cases[] = {
      {"update level %d that title have x\n", "update level 3 that title have x\n"},
      {"no conversion\n", "no conversion\n"},
      {"", ""},
      {"%d and %d", "3 and %d"},
      // Never a format string: other conversions stay text.
      {"%s %n %x %d", "%s %n %x 3"},
      {"100%", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    CTaskTable table;
    // Three filler rows take indexes 0 to 2, so the row under test gets index 3. A replacement
    // that always wrote 0 would fail here.
    for (int row = 0; row < 3; ++row) table.AddTask("", 0, "");
    table.AddTask("up\n", 2, c.pattern);

    EXPECT_EQ(table.m_nTaskCount, 4);
    EXPECT_EQ(table.m_tasks[3].checkScript, c.expected);
    EXPECT_EQ(table.m_tasks[3].upgradeScript, "up\n");
    // Group 2 differs from the row index 3, so mixing up the two numbers would show.
    EXPECT_EQ(table.m_tasks[3].group, 2);
  }
}

// Fills the table to its last slot and adds one more row, which must neither be stored nor change
// the rows already there. Without the check in AddTask, the write would go to m_tasks[1024], past
// the end of the array.
TEST(TaskTable, RowBeyondCapacityIsDropped) {
  CTaskTable table;
  for (int row = 0; row < kMaxTasks; ++row) table.AddTask("row\n", 1, "check %d\n");
  // The table must be exactly full here, or the next row would be stored and the checks below
  // would say nothing about dropping.
  ASSERT_EQ(table.m_nTaskCount, kMaxTasks);

  // Differs from the filler rows in script, group and check pattern, so a last row overwritten by
  // it would fail the comparisons below.
  table.AddTask("extra\n", 7, "extra %d\n");

  EXPECT_EQ(table.m_nTaskCount, kMaxTasks);
  EXPECT_EQ(table.m_tasks[kMaxTasks - 1].upgradeScript, "row\n");
  EXPECT_EQ(table.m_tasks[kMaxTasks - 1].group, 1);
  // The last of 1,024 rows has index 1023, as counting starts at 0.
  EXPECT_EQ(table.m_tasks[kMaxTasks - 1].checkScript, "check 1023\n");
}

}  // namespace
