#include "engine/command_steps.h"

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/text.h"
#include "engine/verb_steps.h"

namespace {

// Why the conditions of command cannot be read, or the empty text when they can. A line without
// " that " has none of its own to read.
std::string UnreadableConditions(const ParsedCommand& command) {
  if (!command.hasThat) return {};
  if (!command.trailingJoiner.empty())
    return std::string(kMsgBadCondition) + command.trailingJoiner;
  // A condition without its blanks makes the parser start over at the line's beginning, where
  // it reads its slots until they are used up: the bad condition is the one to report.
  for (int i = 0; i < command.conditionCount; ++i) {
    const Condition& condition = command.conditions[i];
    // Property names are matched exactly: "classname" names no property.
    if (!IsOperator(condition.op) || FindPropertyField(condition.property) == nullptr)
      return std::string(kMsgBadCondition) + condition.text;
  }
  if (command.conditionsCut) {
    return std::string(kMsgTooManyConditions) + std::to_string(kMaxConditions);
  }
  return {};
}

// The page answered an element whose texts fail the conditions: an error, whether or not the page
// did the action before the engine could refuse it.
StepResult MismatchStep(ActionStatus acted) {
  return {StepOutcome::kNotDone,
          std::string(acted == ActionStatus::kDone ? kMsgMismatchActed : kMsgMismatch)};
}

}  // namespace

StepResult SearchAndAct(IPage& page, IInfoPane& infoPane, const std::string& line,
                        bool trimProperty, VerbContext context, const ElementAction& act) {
  CPageOperation operation(page);
  const ParsedCommand command = ParseCommand(line);
  std::string unreadable = UnreadableConditions(command);
  if (!unreadable.empty()) return {StepOutcome::kUnreadable, std::move(unreadable)};
  const Verb* verb = FindVerb(command.action, context);
  std::string refused = RefusalOf(verb, command.action);
  if (!refused.empty()) return {StepOutcome::kUnreadable, std::move(refused)};
  const SearchOutcome found =
      SearchElement(page, infoPane, command, trimProperty, PageActionOf(verb, command.action));
  switch (found.result) {
    case SearchResult::kBusy:
      return {StepOutcome::kBusy, std::string(kMsgBusy)};
    case SearchResult::kNotFound:
      return {StepOutcome::kNotFound, std::string(kMsgNotFound)};
    case SearchResult::kMismatch:
      return MismatchStep(found.acted);
    case SearchResult::kFound:
      break;
  }
  return act(verb, command, found.position, found.acted);
}

std::optional<StepResult> FrameTopStep(IPage& page, const std::string& line, VerbContext context,
                                       std::string_view doneMessage) {
  const std::string trimmed = TrimBlanks(line);
  const Verb* verb = FindVerb(trimmed, context);
  if (verb == nullptr || verb->kind != VerbKind::kFrameTop || trimmed != verb->word) {
    return std::nullopt;
  }
  page.ChooseTopFrame();
  return StepResult{StepOutcome::kDone, std::string(doneMessage)};
}
