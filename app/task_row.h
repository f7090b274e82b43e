#pragma once

#include <string>

#include "tasks/task_table.h"

// The item a task row works on: the value of the last condition of its upgrade script's second
// line ("resources resources_1", "官邸", ...), or the empty text.
std::string TaskItem(const TaskEntry& task);

// One row of the task list as text: its number, group, item and level text, separated by tabs.
std::string TaskRowText(int row, const TaskEntry& task);
