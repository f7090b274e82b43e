#pragma once

#include <string>

#include "engine/execute_command.h"
#include "tasks/task_table.h"

// Runs one line of the pending-command queue: "click element", "select N" or "update level N"
// (which records the element's level text in row N of tasks). The line and its outcome are
// always logged; property texts are compared untrimmed. Returns false only when the page was
// busy, so that the line is tried again later.
bool RunQueuedCommand(CommandContext& ctx, CTaskTable& tasks, std::string line);
