#include "engine/command_steps.h"

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/text.h"

namespace {

// The option number that "select %ld" reads from a "select " action, or 0. The format's blank
// and the number's own skip both pass over white space after the word, so reading from just past
// "select " gives the same number. It is kept in the 32-bit range of the page's option index.
int SelectIndexOf(const std::string& action) {
  if (!StartsWith(action, kSelectWord)) return 0;
  return ScanInt(std::string_view(action).substr(kSelectWord.size())).value_or(0);
}

// Why the conditions of command cannot be read, or the empty text when they can. A line without
// " that " has none of its own to read.
std::string UnreadableConditions(const ParsedCommand& command) {
  if (!command.hasThat) return {};
  // A condition without its blanks makes the parser start over at the line's beginning, where
  // it reads its slots until they are used up: the bad condition is the one to report.
  for (int i = 0; i < command.conditionCount; ++i) {
    const Condition& condition = command.conditions[i];
    if (!IsOperator(condition.op)) return "Bad condition: " + condition.text;
  }
  if (command.conditionsCut) {
    return "Too many conditions: at most " + std::to_string(kMaxConditions);
  }
  return {};
}

}  // namespace

StepResult SearchAndAct(IPage& page, IPanes& panes, const std::string& line, bool trimProperty,
                        const PlanAction& plan, const ElementAction& act) {
  CPageOperation operation(page);
  const ParsedCommand command = ParseCommand(line);
  std::string unreadable = UnreadableConditions(command);
  if (!unreadable.empty()) return {StepOutcome::kNotFound, std::move(unreadable)};
  const SearchOutcome found = FindElement(page, panes, command, trimProperty, plan(command));
  switch (found.result) {
    case SearchResult::kBusy:
      return {StepOutcome::kBusy, std::string(kMsgBusy)};
    case SearchResult::kNotFound:
      return {StepOutcome::kNotFound, std::string(kMsgNotFound)};
    case SearchResult::kFound:
      break;
  }
  return act(command, found.position, found.acted);
}

PageAction ClickOrSelectAction(const std::string& action) {
  if (StartsWith(action, kClickWord)) return {PageAction::Kind::kClick, 0, {}, {}};
  if (StartsWith(action, kSelectWord)) {
    return {PageAction::Kind::kSelectIndex, SelectIndexOf(action), {}, {}};
  }
  return {};
}

StepResult ActionStep(ActionStatus status, std::string_view doneMessage,
                      std::string_view wrongKindMessage) {
  switch (status) {
    case ActionStatus::kDone:
      return {StepOutcome::kDone, std::string(doneMessage)};
    case ActionStatus::kFailed:
      return {StepOutcome::kDone, {}};
    case ActionStatus::kWrongKind:
      return {StepOutcome::kNotFound, std::string(wrongKindMessage)};
    case ActionStatus::kNoOption:
      return {StepOutcome::kDone, std::string(kMsgNoSuchOption)};
    case ActionStatus::kChanged:
      return {StepOutcome::kNotFound, std::string(kMsgNotFound)};
    case ActionStatus::kUnanswered:
      return {StepOutcome::kDone, std::string(kMsgUnanswered)};
  }
  return {StepOutcome::kDone, {}};
}

// A page that is gone (navigated away) or holds no document after the search no longer has the
// element: that ends like a search that found nothing, rather than as a read of empty text.
StepResult FailedReadStep(PageStatus status) {
  if (status == PageStatus::kBusy) return {StepOutcome::kBusy, std::string(kMsgBusy)};
  return {StepOutcome::kNotFound, std::string(kMsgNotFound)};
}

StepResult ClickStep(ActionStatus acted, std::string_view doneMessage) {
  // Any element can be clicked and has no options; a page that answers otherwise has refused
  // the click.
  if (acted == ActionStatus::kWrongKind || acted == ActionStatus::kNoOption) {
    acted = ActionStatus::kFailed;
  }
  return ActionStep(acted, doneMessage, {});
}

StepResult SelectStep(ActionStatus acted, std::string_view doneMessage) {
  return ActionStep(acted, doneMessage, kMsgNotASelector);
}
