#pragma once

#include <string>

#include "tasks/task_table.h"

// The item a task row works on: the game's name for it ("铁矿", "官邸", ...) where the row knows
// it, else the value of the last condition of its upgrade script's second line, or the empty
// text.
std::string TaskItem(const TaskEntry& task);

// One row of the task list as text: its number, group, item and level text, separated by tabs.
std::string TaskRowText(int row, const TaskEntry& task);

// What the level column shows for a row: its level text; while that is empty and the row's check
// script can fill it, a hint that says so.
struct LevelCell {
  std::string text;
  bool hint = false;
};
LevelCell TaskLevelCell(const TaskEntry& task);
