#include "engine/execute_command.h"

#include "engine/command_steps.h"
#include "engine/find_element.h"
#include "engine/text.h"

namespace {

StepResult ActOnElement(CommandContext& ctx, const std::string& action, int position,
                        ActionStatus acted, std::string& result) {
  if (StartsWith(action, kClickWord)) return ClickStep(acted, "Element clicked");
  if (StartsWith(action, kSelectWord)) return SelectStep(acted, "Element selected");
  if (StartsWith(action, kSetWord)) return SetStep(action, acted, "Value seted");
  if (const PropertyField* field = PropertyActionOf(action)) {
    return ReadPropertyStep(ctx.page, ctx.panes, position, *field, result);
  }
  return NoMotionStep();
}

ExecResult ToExecResult(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::kBusy:
      return EXEC_BUSY;
    case StepOutcome::kNotFound:
    case StepOutcome::kUnreadable:
      return EXEC_NOT_FOUND;
    case StepOutcome::kDone:
    case StepOutcome::kNotDone:
      break;
  }
  return EXEC_DONE;
}

}  // namespace

ExecResult ExecuteCommand(CommandContext& ctx, std::string line, std::string& result, bool log) {
  result.clear();
  if (log) ctx.log.WriteLog(line);
  const StepResult step = SearchAndAct(
      ctx.page, ctx.panes, line, /*trimProperty=*/true,
      [](const ParsedCommand& command) { return PageActionOf(command.action); },
      [&](const ParsedCommand& command, int position, ActionStatus acted) {
        return ActOnElement(ctx, command.action, position, acted, result);
      });
  if (log && !step.message.empty()) ctx.log.WriteLog(step.message);
  return ToExecResult(step.outcome);
}
