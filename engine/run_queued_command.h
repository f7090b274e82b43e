#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/execute_command.h"
#include "engine/level_rows.h"
#include "engine/line_outcome.h"
#include "engine/script_variables.h"
#include "engine/view_control.h"

// What a queued line reaches beyond the page and the levels; each part may be missing.
struct QueueSeams {
  // Carries out goto, reload and screenshot; without it those lines are "No motion".
  IViewControl* view = nullptr;
  // Replaces ${NAME} in the line that runs; the log shows the line as written.
  const CVariables* variables = nullptr;
  // Hears the text of each property read.
  std::function<void(std::string_view property, const std::string& text)> onRead;
  // The line is to be tried again should its element not be found (--timeout): the miss is then
  // answered kBusy without a log line. lineLogged: an earlier try has logged the line.
  bool holdNotFound = false;
  bool lineLogged = false;
};

// The outcome of a queued line that a step's outcome gives.
LineOutcome LineOutcomeOf(StepOutcome outcome);

// Runs one line of the pending-command queue: "click element", "select N", "set ... = value",
// "update level N" (which records the element's level text in row N of levels) or the reading of
// one of the properties into the information pane. The line and its outcome are always
// logged; property texts are compared untrimmed. kBusy only when the page was busy before
// anything was done, so that the line is tried again later.
// goto URL, reload and screenshot FILE go to the view of seams.
LineOutcome RunQueuedCommand(CommandContext& ctx, ILevelRows& levels, std::string line,
                             const QueueSeams& seams = {});

// Searches the element of line's conditions as the queue does (untrimmed), without an action and
// without a log line: kDone when one matched (the information pane then shows it), kNotFound or
// kBusy otherwise; kOther when the conditions cannot be read, which logs why.
// The variables, when given, are replaced first.
LineOutcome FindQueuedElement(CommandContext& ctx, const std::string& line,
                              const CVariables* variables = nullptr);

// What the page answered the conditions of a script's block line.
struct ConditionAnswer {
  LineOutcome outcome;  // as FindQueuedElement tells it
  // Of a search asked to explain a miss: the properties of the element that the first condition
  // alone finds (the line's ordinal kept), when the line has more than one condition and that
  // element is there.
  std::optional<ElementProperties> firstAlone = {};
};

// FindQueuedElement's search of line's conditions; with explainMiss, a line that finds nothing
// is searched once more by its first condition alone, whose element is read whole.
ConditionAnswer FindScriptCondition(CommandContext& ctx, const std::string& line,
                                    const CVariables* variables, bool explainMiss);
