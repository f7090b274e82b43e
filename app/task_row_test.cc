#include "app/task_row.h"

#include <gtest/gtest.h>

TEST(TaskRow, NamesEachBuiltInRowByItsItem) {
  CTaskTable tasks;
  tasks.AddBuiltInTasks();
  tasks.m_tasks[18].levelText = "4";
  EXPECT_EQ(TaskRowText(0, tasks.m_tasks[0]), "0\t0\t伐木场\t");
  EXPECT_EQ(TaskRowText(1, tasks.m_tasks[1]), "1\t0\t铁矿\t");
  EXPECT_EQ(TaskRowText(17, tasks.m_tasks[17]), "17\t3\t农田\t");
  EXPECT_EQ(TaskRowText(18, tasks.m_tasks[18]), "18\t4\t官邸\t4");
  EXPECT_EQ(TaskRowText(31, tasks.m_tasks[31]), "31\t5\t势力任务\t");
  EXPECT_EQ(TaskItem(TaskEntry{}), "");
  EXPECT_EQ(TaskItem(TaskEntry{"one line only\n", 0, "", "", ""}), "");
  // A row without a name of its own shows what its script picks.
  EXPECT_EQ(TaskItem(TaskEntry{"open\nclick element that className = resources resources_7\n", 0,
                               "", "", ""}),
            "resources resources_7");
}

// An empty level of a row that can be checked shows the hint; a level read, or a row without a
// check script, shows the level text.
TEST(TaskRow, AnEmptyLevelHintsAtTheCheck) {
  CTaskTable tasks;
  tasks.AddBuiltInTasks();
  const LevelCell unchecked = TaskLevelCell(tasks.m_tasks[0]);
  EXPECT_TRUE(unchecked.hint);
  EXPECT_NE(unchecked.text.find("排队检查"), std::string::npos) << unchecked.text;
  tasks.m_tasks[0].levelText = "4";
  const LevelCell checked = TaskLevelCell(tasks.m_tasks[0]);
  EXPECT_FALSE(checked.hint);
  EXPECT_EQ(checked.text, "4");
  const LevelCell faction = TaskLevelCell(tasks.m_tasks[31]);
  EXPECT_FALSE(faction.hint);
  EXPECT_EQ(faction.text, "");
}
