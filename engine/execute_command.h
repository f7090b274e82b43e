#pragma once

#include <string>

#include "engine/info_pane.h"
#include "engine/page.h"
#include "engine/step_result.h"
#include "engine/view_control.h"
#include "log/log.h"

// The result of ExecuteCommand.
enum ExecResult {
  EXEC_BUSY = 0,       // the page was loading or did not answer in time
  EXEC_DONE = 1,       // an element was found and the action handled, whatever its outcome
  EXEC_NOT_FOUND = 2,  // no element, or not of the kind the action needs
};

// What a command works on: the page, the information pane and the log (in the application the
// activity log, which writes to the log pane), and the view's input for the verbs that act
// through the view ("press"); without a view that input takes nothing.
struct CommandContext {
  IPage& page;
  IInfoPane& infoPane;
  ILog& log;
  IViewInput& input = NoViewInput();
};

// The result that a step's outcome gives the command line.
ExecResult ExecResultOf(StepOutcome outcome);

// Runs one command typed by the user: "click element", "select N", "set ... = value" or the
// reading of one of the properties into result (emptied first) and the information pane.
// With log false no log line is written, the command line included.
ExecResult ExecuteCommand(CommandContext& ctx, std::string line, std::string& result, bool log);
