#include "engine/execute_command.h"

#include "engine/command_steps.h"
#include "engine/find_element.h"
#include "engine/text.h"

namespace {

constexpr std::string_view kSetWord = "set ";
constexpr std::string_view kDestMark = " =";

// The value of a "set " action: the text after " =", trimmed; then one "[" at its start and one
// "]" at its end are removed, so brackets can keep blanks or make the value empty.
std::string DestValueOf(const std::string& action, int mark) {
  std::string value = TrimBlanks(action.substr(mark + kDestMark.size()));
  if (value.starts_with('[')) value.erase(0, 1);
  if (value.ends_with(']')) value.pop_back();
  return value;
}

// A "set " action without " =" sets nothing.
PageAction SetActionOf(const std::string& action) {
  const int mark = FindText(action, kDestMark, 0);
  if (mark == -1) return {};
  return {PageAction::Kind::kSetValue, 0, DestValueOf(action, mark), {}};
}

StepResult SetStep(const std::string& action, ActionStatus acted) {
  if (SetActionOf(action).kind == PageAction::Kind::kNone)
    return {StepOutcome::kDone, "No dest value"};
  return ActionStep(acted, "Value seted", "Not a Input elment");
}

// In the order in which ActOnElement tells the actions apart.
PageAction PageActionOf(const std::string& action) {
  if (StartsWith(action, kClickWord) || StartsWith(action, kSelectWord)) {
    return ClickOrSelectAction(action);
  }
  if (StartsWith(action, kSetWord)) return SetActionOf(action);
  return {};
}

// Reads the property into result and the information pane, untrimmed; no log line.
StepResult ReadPropertyStep(CommandContext& ctx, int position, const PropertyField& field,
                            std::string& result) {
  PageStatus status = ReadElementProperty(ctx.page, position, std::string(field.name), &result);
  if (status != PageStatus::kOk) return FailedReadStep(status);
  ctx.panes.SetInfoText(std::string(PaneText(result)));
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
  if (StartsWith(action, kSetWord)) return SetStep(action, acted);
  if (const PropertyField* field = PropertyActionOf(action)) {
    return ReadPropertyStep(ctx, position, *field, result);
  }
  return {StepOutcome::kDone, std::string(kMsgNoMotion)};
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
      [](const ParsedCommand& command) { return PageActionOf(command.action); },
      [&](const ParsedCommand& command, int position, ActionStatus acted) {
        return ActOnElement(ctx, command.action, position, acted, result);
      });
  if (log && !step.message.empty()) ctx.log.WriteLog(step.message);
  return ToExecResult(step.outcome);
}
