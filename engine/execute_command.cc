#include "engine/execute_command.h"

#include "engine/command_steps.h"
#include "engine/verb_steps.h"

namespace {

// A block line of script files ("repeat 3", "end") is refused before the page is asked anything.
std::optional<StepResult> ScriptFilesOnlyStep(const std::string& line) {
  const Verb* block = BlockVerbOf(line);
  if (block == nullptr) return std::nullopt;
  return StepResult{StepOutcome::kUnreadable,
                    std::string(kMsgScriptFilesOnly) + std::string(block->word)};
}

// The step of a line that the command line runs.
StepResult CommandLineStep(CommandContext& ctx, const std::string& line, std::string& result) {
  if (std::optional<StepResult> refused = ScriptFilesOnlyStep(line)) return std::move(*refused);
  if (std::optional<StepResult> frameTop = FrameTopStep(
          ctx.page, line, kCommandLine, VerbOfKind(VerbKind::kFrameTop).interactiveMessage))
    return std::move(*frameTop);
  return SearchAndAct(
      ctx.page, ctx.infoPane, line, /*trimProperty=*/true, kCommandLine,
      [&](const Verb* verb, const ParsedCommand& command, int position, ActionStatus acted) {
        return ActOnElement(verb, {.ctx = ctx,
                                   .context = kCommandLine,
                                   .action = command.action,
                                   .position = position,
                                   .acted = acted,
                                   .read = &result});
      });
}

}  // namespace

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
  const StepResult step = CommandLineStep(ctx, line, result);
  if (log && !step.message.empty()) ctx.log.WriteLog(step.message);
  return ExecResultOf(step.outcome);
}
