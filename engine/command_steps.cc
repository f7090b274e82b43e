#include "engine/command_steps.h"

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/text.h"

namespace {

constexpr std::string_view kDestMark = " =";

// The option number that "select %ld" reads from a "select" action, or 0. The format's blank
// and the number's own skip both pass over white space after the word, so reading from just past
// "select" gives the same number. It is kept in the 32-bit range of the page's option index.
int SelectIndexOf(const Verb& verb, const std::string& action) {
  return ScanInt(std::string_view(action).substr(verb.word.size())).value_or(0);
}

// Why the conditions of command cannot be read, or the empty text when they can. A line without
// " that " has none of its own to read.
std::string UnreadableConditions(const ParsedCommand& command) {
  if (!command.hasThat) return {};
  if (!command.trailingJoiner.empty()) return "Bad condition: " + command.trailingJoiner;
  // A condition without its blanks makes the parser start over at the line's beginning, where
  // it reads its slots until they are used up: the bad condition is the one to report.
  for (int i = 0; i < command.conditionCount; ++i) {
    const Condition& condition = command.conditions[i];
    // Property names are matched exactly: "classname" names no property.
    if (!IsOperator(condition.op) || FindPropertyField(condition.property) == nullptr)
      return "Bad condition: " + condition.text;
  }
  if (command.conditionsCut) {
    return "Too many conditions: at most " + std::to_string(kMaxConditions);
  }
  return {};
}

// The value of a "set " action: the text after " =", trimmed; then one "[" at its start and one
// "]" at its end are removed, so brackets can keep blanks or make the value empty.
std::string DestValueOf(const std::string& action, int mark) {
  std::string value = TrimBlanks(action.substr(mark + kDestMark.size()));
  if (value.starts_with('[')) value.erase(0, 1);
  if (value.ends_with(']')) value.pop_back();
  return value;
}

// A "set " or "fill " action without " =" puts nothing into the field.
PageAction TypingActionOf(PageAction::Kind kind, const std::string& action) {
  const int mark = FindText(action, kDestMark, 0);
  if (mark == -1) return {};
  return {kind, 0, DestValueOf(action, mark), {}};
}

// The key of a "press KEY element" action: its second word.
std::string KeyOf(const Verb& verb, const std::string& action) {
  const std::string rest = TrimBlanks(action.substr(verb.word.size()));
  return rest.substr(0, rest.find(' '));
}

// The key's element is focused only for a key that can be pressed.
PageAction FocusActionOf(const Verb& verb, const std::string& action) {
  if (!IsKeyName(KeyOf(verb, action))) return {};
  return {PageAction::Kind::kFocus, 0, {}, {}};
}

// The page action of verb for action; none for a verb without one, or for no verb.
PageAction PageActionOf(const Verb* verb, const std::string& action) {
  switch (verb == nullptr ? PageAction::Kind::kNone : verb->action) {
    case PageAction::Kind::kClick:
      return {PageAction::Kind::kClick, 0, {}, {}};
    case PageAction::Kind::kSelectIndex:
      return {PageAction::Kind::kSelectIndex, SelectIndexOf(*verb, action), {}, {}};
    case PageAction::Kind::kSetValue:
    case PageAction::Kind::kFillText:
      return TypingActionOf(verb->action, action);
    case PageAction::Kind::kFocus:
      return FocusActionOf(*verb, action);
    case PageAction::Kind::kEnterFrame:
      return {PageAction::Kind::kEnterFrame, 0, {}, {}};
    case PageAction::Kind::kNone:
      break;
  }
  return {};
}

// The outcome of an action that the page answered with status: doneMessage on success, no line
// when the page refused it, wrongKindMessage (not found) when the element is of another kind;
// an action sent but not answered is done, with a message that says so.
StepResult ActionStep(ActionStatus status, std::string_view doneMessage,
                      std::string_view wrongKindMessage) {
  switch (status) {
    case ActionStatus::kDone:
      return {StepOutcome::kDone, std::string(doneMessage)};
    case ActionStatus::kFailed:
      return {StepOutcome::kNotDone, {}};
    case ActionStatus::kWrongKind:
      return {StepOutcome::kNotFound, std::string(wrongKindMessage)};
    case ActionStatus::kNoOption:
      return {StepOutcome::kNotDone, std::string(kMsgNoSuchOption)};
    case ActionStatus::kReadOnly:
      return {StepOutcome::kNotDone, std::string(kMsgReadOnly)};
    case ActionStatus::kDisabled:
      return {StepOutcome::kNotDone, std::string(kMsgDisabled)};
    case ActionStatus::kRefused:
      return {StepOutcome::kNotDone, std::string(kMsgRefused)};
    case ActionStatus::kOptionDisabled:
      return {StepOutcome::kNotDone, std::string(kMsgOptionDisabled)};
    case ActionStatus::kNotFocusable:
      return {StepOutcome::kNotDone, std::string(kMsgNotFocusable)};
    case ActionStatus::kChanged:
      return {StepOutcome::kNotFound, std::string(kMsgNotFound)};
    case ActionStatus::kUnanswered:
      return {StepOutcome::kDone, std::string(kMsgUnanswered)};
  }
  return {StepOutcome::kDone, {}};
}

// The outcomes of a click and of choosing an option ("select %ld"; 0 without a number).
StepResult ClickStep(ActionStatus acted, std::string_view doneMessage) {
  // Any element can be clicked; a page that answers with another kind's refusal has refused the
  // click.
  switch (acted) {
    case ActionStatus::kDone:
    case ActionStatus::kChanged:
    case ActionStatus::kUnanswered:
      return ActionStep(acted, doneMessage, {});
    default:
      return ActionStep(ActionStatus::kFailed, doneMessage, {});
  }
}

StepResult SelectStep(ActionStatus acted, std::string_view doneMessage) {
  return ActionStep(acted, doneMessage, kMsgNotASelector);
}

// The outcome of "set ... = value" and "fill ... = value": "No dest value" without " =", else
// doneMessage as above.
StepResult TypingStep(const Verb& verb, const std::string& action, ActionStatus acted,
                      std::string_view doneMessage) {
  if (TypingActionOf(verb.action, action).kind == PageAction::Kind::kNone) {
    return {StepOutcome::kNotDone, std::string(kMsgNoDestValue)};
  }
  const bool fill = verb.action == PageAction::Kind::kFillText;
  return ActionStep(acted, doneMessage, fill ? kMsgNotATextField : kMsgNotAnInput);
}

std::string UnknownKeyMessage(const std::string& key) {
  std::string message = "Unknown key: " + key + "; the keys are";
  for (std::string_view name : kKeyNames) {
    message.append(name == kKeyNames.front() ? " " : ", ").append(name);
  }
  return message;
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

StepResult PageActionStep(const Verb& verb, const std::string& action, ActionStatus acted,
                          std::string_view doneMessage) {
  switch (verb.action) {
    case PageAction::Kind::kClick:
      return ClickStep(acted, doneMessage);
    case PageAction::Kind::kSelectIndex:
      return SelectStep(acted, doneMessage);
    case PageAction::Kind::kSetValue:
    case PageAction::Kind::kFillText:
      return TypingStep(verb, action, acted, doneMessage);
    case PageAction::Kind::kEnterFrame:
      return ActionStep(acted, doneMessage, kMsgNotAFrame);
    case PageAction::Kind::kFocus:
    case PageAction::Kind::kNone:
      break;
  }
  return NoMotionStep();
}

StepResult PressKeyStep(const Verb& verb, const std::string& action, ActionStatus acted,
                        IViewKeys* keys, std::string_view doneMessage) {
  const std::string key = KeyOf(verb, action);
  if (!IsKeyName(key)) return {StepOutcome::kNotDone, UnknownKeyMessage(key)};
  if (acted != ActionStatus::kDone) return ActionStep(acted, doneMessage, {});
  if (keys == nullptr || !keys->PressKey(key)) {
    return {StepOutcome::kNotDone, "Key not pressed: the view takes no keys"};
  }
  return {StepOutcome::kDone, std::string(doneMessage)};
}

// A page that is gone (navigated away) or holds no document after the search no longer has the
// element: that ends like a search that found nothing, rather than as a read of empty text.
StepResult FailedReadStep(PageStatus status) {
  if (status == PageStatus::kBusy) return {StepOutcome::kBusy, std::string(kMsgBusy)};
  return {StepOutcome::kNotFound, std::string(kMsgNotFound)};
}

StepResult ReadPropertyStep(IPage& page, IInfoPane& infoPane, int position,
                            const PropertyField& field, std::string& result) {
  PageStatus status = ReadElementProperty(page, position, std::string(field.name), &result);
  if (status != PageStatus::kOk) return FailedReadStep(status);
  infoPane.SetInfoText(std::string(PaneText(result)));
  return {StepOutcome::kDone, {}};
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

StepResult NoMotionStep() { return {StepOutcome::kNotDone, std::string(kMsgNoMotion)}; }
