/*
 * Pins the text of each part alone and of their joins, including that no separator leads when no
 * lines are pending.
 */
#include "app/queue_state.h"

#include <gtest/gtest.h>

TEST(QueueStateText, ShowsPendingLinesAPauseAndTheFrameSearched) {
  EXPECT_EQ(QueueStateText(0, false, {}), "");
  EXPECT_EQ(QueueStateText(3, false, {}), "待执行 3 行");
  EXPECT_EQ(QueueStateText(3, true, {}), "待执行 3 行 · 已暂停");
  EXPECT_EQ(QueueStateText(0, true, {}), "已暂停");
  EXPECT_EQ(QueueStateText(0, false, {1}), "frame 1");
  EXPECT_EQ(QueueStateText(3, true, {2, 0}), "待执行 3 行 · 已暂停 · frame 2/0");
}
