#include "engine/execute_command.h"

#include "engine/command_steps.h"
#include "engine/find_element.h"
#include "engine/text.h"

namespace {

// Reads the property into result and the information pane, untrimmed; no log line.
StepResult ReadPropertyStep(CommandContext& ctx, int position, const PropertyField& field,
                            std::string& result) {
  PageStatus status = ReadElementProperty(ctx.page, position, std::string(field.name), &result);
  if (status != PageStatus::kOk) return FailedReadStep(status);
  ctx.panes.SetInfoText(result);
  return {StepOutcome::kDone, {}};
}

// The property whose name the action begins with, in the order of kPropertyFields, or nullptr.
const PropertyField* PropertyActionOf(const std::string& action) {
  for (const PropertyField& field : kPropertyFields) {
    if (StartsWith(action, field.name)) return &field;
  }
  return nullptr;
}

StepResult ActOnElement(CommandContext& ctx, const std::string& action, int position,
                        ActionStatus acted, std::string& result) {
  if (StartsWith(action, kClickWord)) return ClickStep(acted, "Element clicked");
  if (StartsWith(action, kSelectWord)) return SelectStep(acted, "Element selected");
  if (StartsWith(action, kSetWord)) return SetStep(action, acted, "Value seted");
  if (const PropertyField* field = PropertyActionOf(action)) {
    return ReadPropertyStep(ctx, position, *field, result);
  }
  return {StepOutcome::kDone, kMsgNoMotion};
}

ExecResult ToExecResult(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::kBusy:
      return EXEC_BUSY;
    case StepOutcome::kNotFound:
      return EXEC_NOT_FOUND;
    case StepOutcome::kDone:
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
      [](const ParsedCommand& command) { return ElementPageAction(command.action); },
      [&](const ParsedCommand& command, int position, ActionStatus acted) {
        return ActOnElement(ctx, command.action, position, acted, result);
      });
  if (log && !step.message.empty()) ctx.log.WriteLog(std::string(step.message));
  return ToExecResult(step.outcome);
}
