/*
 * Runs one line of the interactive command line and reports how it ended. The line is first tried
 * as the frame command, which needs no element; any other line goes through the shared search,
 * which calls back here to act on the element it found. The resulting step carries the message to
 * log and the outcome that becomes the caller's code.
 */
#include "engine/execute_command.h"

#include "engine/command_steps.h"
#include "engine/find_element.h"

namespace {

StepResult ActOnElement(CommandContext& ctx, const Verb* verb, const std::string& action,
                        int position, ActionStatus acted, std::string& result) {
  // Checked first, because everything below dereferences verb.
  if (verb == nullptr) return NoMotionStep();
  if (verb->kind == VerbKind::kReadProperty) {
    return ReadPropertyStep(ctx.page, ctx.infoPane, position, *PropertyOfAction(action), result);
  }
  if (verb->kind == VerbKind::kPress) {
    return PressKeyStep(*verb, action, acted, ctx.keys, verb->interactiveMessage);
  }
  return PageActionStep(*verb, action, acted, verb->interactiveMessage);
}

ExecResult ToExecResult(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::kBusy:
      return EXEC_BUSY;
    case StepOutcome::kNotFound:
    // Conditions that cannot be read share the code of a missing element; only the logged message
    // tells them apart.
    case StepOutcome::kUnreadable:
      return EXEC_NOT_FOUND;
    case StepOutcome::kDone:
    // A refused action also ends as EXEC_DONE.
    case StepOutcome::kNotDone:
      break;
  }
  return EXEC_DONE;
}

}  // namespace

ExecResult ExecuteCommand(CommandContext& ctx, std::string line, std::string& result, bool log) {
  // Only a property read fills result, so after any other command it is empty.
  result.clear();
  if (log) ctx.log.WriteLog(line);
  std::optional<StepResult> frameTop = FrameTopStep(
      ctx.page, line, kCommandLine, VerbOfKind(VerbKind::kFrameTop).interactiveMessage);
  const StepResult step =
      frameTop
          ? std::move(*frameTop)
          : SearchAndAct(ctx.page, ctx.infoPane, line, /*trimProperty=*/true, kCommandLine,
                         [&](const Verb* verb, const ParsedCommand& command, int position,
                             ActionStatus acted) {
                           return ActOnElement(ctx, verb, command.action, position, acted, result);
                         });
  if (log && !step.message.empty()) ctx.log.WriteLog(step.message);
  return ToExecResult(step.outcome);
}
