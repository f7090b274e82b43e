#include "app/task_row.h"

#include <gtest/gtest.h>

TEST(TaskRow, NamesEachBuiltInRowByItsItem) {
  CTaskTable tasks;
  tasks.AddBuiltInTasks();
  tasks.m_tasks[18].levelText = "4";
  EXPECT_EQ(TaskRowText(0, tasks.m_tasks[0]), "0\t0\tresources resources_1\t");
  EXPECT_EQ(TaskRowText(17, tasks.m_tasks[17]), "17\t3\tresources resources_16\t");
  EXPECT_EQ(TaskRowText(18, tasks.m_tasks[18]), "18\t4\t官邸\t4");
  EXPECT_EQ(TaskRowText(31, tasks.m_tasks[31]), "31\t5\t势力任务\t");
  EXPECT_EQ(TaskItem(TaskEntry{}), "");
  EXPECT_EQ(TaskItem(TaskEntry{"one line only\n", 0, "", ""}), "");
}
