#include "engine/command_steps.h"

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/text.h"

namespace {

constexpr std::string_view kDestMark = " =";

// The option number that "select %ld" reads from a "select " action, or 0. The format's blank
// and the number's own skip both pass over white space after the word, so reading from just past
// "select " gives the same number. It is kept in the 32-bit range of the page's option index.
int SelectIndexOf(const std::string& action) {
  if (!StartsWith(action, kSelectWord)) return 0;
  return ScanInt(std::string_view(action).substr(kSelectWord.size())).value_or(0);
}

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
  return {PageAction::Kind::kSetValue, 0, DestValueOf(action, mark)};
}

}  // namespace

StepResult SearchAndAct(IPage& page, IPanes& panes, const std::string& line, bool trimProperty,
                        const PlanAction& plan, const ElementAction& act) {
  CPageOperation operation(page);
  const ParsedCommand command = ParseCommand(line);
  const SearchOutcome found = FindElement(page, panes, command, trimProperty, plan(command));
  switch (found.result) {
    case SearchResult::kBusy:
      return {StepOutcome::kBusy, kMsgBusy};
    case SearchResult::kNotFound:
      return {StepOutcome::kNotFound, kMsgNotFound};
    case SearchResult::kFound:
      break;
  }
  return act(command, found.position, found.acted);
}

PageAction ElementPageAction(const std::string& action) {
  if (StartsWith(action, kClickWord)) return {PageAction::Kind::kClick, 0, {}};
  if (StartsWith(action, kSelectWord)) {
    return {PageAction::Kind::kSelectIndex, SelectIndexOf(action), {}};
  }
  if (StartsWith(action, kSetWord)) return SetActionOf(action);
  return {};
}

StepResult ActionStep(ActionStatus status, std::string_view doneMessage,
                      std::string_view wrongKindMessage) {
  switch (status) {
    case ActionStatus::kDone:
      return {StepOutcome::kDone, doneMessage};
    case ActionStatus::kFailed:
      return {StepOutcome::kDone, {}};
    case ActionStatus::kWrongKind:
      return {StepOutcome::kNotFound, wrongKindMessage};
    case ActionStatus::kBusy:
      return {StepOutcome::kBusy, kMsgBusy};
  }
  return {StepOutcome::kDone, {}};
}

// A page that is gone (navigated away) or holds no document after the search no longer has the
// element: that ends like a search that found nothing, rather than as a read of empty text.
StepResult FailedReadStep(PageStatus status) {
  if (status == PageStatus::kBusy) return {StepOutcome::kBusy, kMsgBusy};
  return {StepOutcome::kNotFound, kMsgNotFound};
}

StepResult ClickStep(ActionStatus acted, std::string_view doneMessage) {
  // Any element can be clicked; a page that answers otherwise has refused the click.
  if (acted == ActionStatus::kWrongKind) acted = ActionStatus::kFailed;
  return ActionStep(acted, doneMessage, {});
}

StepResult SelectStep(ActionStatus acted, std::string_view doneMessage) {
  return ActionStep(acted, doneMessage, kMsgNotASelector);
}

StepResult SetStep(const std::string& action, ActionStatus acted, std::string_view doneMessage) {
  if (SetActionOf(action).kind == PageAction::Kind::kNone) {
    return {StepOutcome::kDone, "No dest value"};
  }
  return ActionStep(acted, doneMessage, "Not a Input elment");
}
