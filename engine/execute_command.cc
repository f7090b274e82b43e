#include "engine/execute_command.h"

#include "engine/command_steps.h"
#include "engine/verb_steps.h"

ExecResult ExecResultOf(StepOutcome outcome) {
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

ExecResult ExecuteCommand(CommandContext& ctx, std::string line, std::string& result, bool log) {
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
                           return ActOnElement(verb, {ctx, kCommandLine, command.action, position,
                                                      acted, nullptr, &result, nullptr});
                         });
  if (log && !step.message.empty()) ctx.log.WriteLog(step.message);
  return ExecResultOf(step.outcome);
}
