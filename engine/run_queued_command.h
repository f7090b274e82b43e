#pragma once

#include <string>

#include "engine/execute_command.h"
#include "engine/level_rows.h"
#include "engine/line_outcome.h"

// Runs one line of the pending-command queue: "click element", "select N", "set ... = value",
// "update level N" (which records the element's level text in row N of levels) or the reading of
// one of the eight properties into the information pane. The line and its outcome are always
// logged; property texts are compared untrimmed. kBusy only when the page was busy before
// anything was done, so that the line is tried again later.
LineOutcome RunQueuedCommand(CommandContext& ctx, ILevelRows& levels, std::string line);

// Searches the element of line's conditions as the queue does (untrimmed), without an action and
// without a log line: kDone when one matched (the information pane then shows it), kNotFound or
// kBusy otherwise; kOther when the conditions cannot be read, which logs why.
LineOutcome FindQueuedElement(CommandContext& ctx, const std::string& line);
