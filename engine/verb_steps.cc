#include "engine/verb_steps.h"

#include <optional>

#include "engine/find_element.h"
#include "engine/text.h"

namespace {

constexpr std::string_view kDestMark = " =";

// The message that verb logs on success in the executor of call.
std::string DoneMessage(const Verb& verb, const StepCall& call) {
  return std::string(call.context == kCommandLine ? verb.interactiveMessage : verb.queuedMessage);
}

// The outcome of an action that the page answered with status: the verb's message on success, no
// line when the page refused it, wrongKindMessage (not found) when the element is of another
// kind; an action sent but not answered is done, with a message that says so.
StepResult ActionStep(ActionStatus status, std::string doneMessage,
                      std::string_view wrongKindMessage) {
  switch (status) {
    case ActionStatus::kDone:
      return {StepOutcome::kDone, std::move(doneMessage)};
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

// --- page actions, done in the search's call

// The verb's own action, with nothing more to say.
PageAction PlainAction(const Verb& verb, const std::string&) { return {verb.action, 0, {}, {}}; }

// "select %ld": the option number read from just past the word, or 0. The format's blank and the
// number's own skip both pass over white space after the word. It is kept in the 32-bit range of
// the page's option index.
PageAction SelectAction(const Verb& verb, const std::string& action) {
  const int index = ScanInt(std::string_view(action).substr(verb.word.size())).value_or(0);
  return {verb.action, index, {}, {}};
}

// The value of a "set " or "fill " action: the text after " =", trimmed; then one "[" at its
// start and one "]" at its end are removed, so brackets can keep blanks or make the value empty.
// Without " =" nothing is put into the field.
PageAction TypingAction(const Verb& verb, const std::string& action) {
  const int mark = FindText(action, kDestMark, 0);
  if (mark == -1) return {};
  std::string value = TrimBlanks(action.substr(mark + kDestMark.size()));
  if (value.starts_with('[')) value.erase(0, 1);
  if (value.ends_with(']')) value.pop_back();
  return {verb.action, 0, std::move(value), {}};
}

// --- refusals, before any search

// The key of a "press KEY element" action: its second word.
std::string KeyOf(const Verb& verb, const std::string& action) {
  const std::string rest = TrimBlanks(action.substr(verb.word.size()));
  return rest.substr(0, rest.find(' '));
}

std::string UnknownKeyRefusal(const Verb& verb, const std::string& action) {
  const std::string key = KeyOf(verb, action);
  if (FindKey(key) != nullptr) return {};
  std::string message = std::string(kMsgUnknownKey) + key + "; the keys are";
  for (const Key& name : kKeys) {
    message.append(&name == &kKeys.front() ? " " : ", ").append(name.name);
  }
  return message;
}

// --- steps on the element found

// Any element can be clicked; a page that answers with another kind's refusal has refused the
// click.
StepResult ClickStep(const Verb& verb, const StepCall& call) {
  switch (call.acted) {
    case ActionStatus::kDone:
    case ActionStatus::kChanged:
    case ActionStatus::kUnanswered:
      return ActionStep(call.acted, DoneMessage(verb, call), {});
    default:
      return ActionStep(ActionStatus::kFailed, {}, {});
  }
}

StepResult SelectStep(const Verb& verb, const StepCall& call) {
  return ActionStep(call.acted, DoneMessage(verb, call), kMsgNotASelector);
}

// "No dest value" without " =".
StepResult TypingStep(const Verb& verb, const StepCall& call) {
  if (TypingAction(verb, call.action).kind == PageAction::Kind::kNone) {
    return {StepOutcome::kNotDone, std::string(kMsgNoDestValue)};
  }
  const bool fill = verb.action == PageAction::Kind::kFillText;
  return ActionStep(call.acted, DoneMessage(verb, call), fill ? kMsgNotATextField : kMsgNotAnInput);
}

// Once the page has focused the element, the view presses the key there.
StepResult PressStep(const Verb& verb, const StepCall& call) {
  if (call.acted != ActionStatus::kDone) return ActionStep(call.acted, DoneMessage(verb, call), {});
  if (!call.ctx.input.PressKey(KeyOf(verb, call.action))) {
    return {StepOutcome::kNotDone, std::string(kMsgNoKeys)};
  }
  return {StepOutcome::kDone, DoneMessage(verb, call)};
}

// The pointer goes to the middle of the part of the element that shows, once the page has
// scrolled it into view where none of it showed.
StepResult HoverStep(const Verb& verb, const StepCall& call) {
  if (call.acted != ActionStatus::kDone) return ActionStep(call.acted, DoneMessage(verb, call), {});
  const ElementBox box = call.ctx.input.ShownBox();
  if (box.Empty()) return {StepOutcome::kNotDone, std::string(kMsgNotShown)};
  if (!call.ctx.input.MovePointer({box.x + box.width / 2, box.y + box.height / 2})) {
    return {StepOutcome::kNotDone, std::string(kMsgNoPointer)};
  }
  return {StepOutcome::kDone, DoneMessage(verb, call)};
}

StepResult EnterFrameStep(const Verb& verb, const StepCall& call) {
  return ActionStep(call.acted, DoneMessage(verb, call), kMsgNotAFrame);
}

// Reads the property into the information pane, untrimmed, with no log line.
StepResult ReadStep(const Verb&, const StepCall& call) {
  const PropertyField& field = *PropertyOfAction(call.action);
  std::string text;
  const PageStatus status =
      ReadElementProperty(call.ctx.page, call.position, std::string(field.name), &text);
  if (status != PageStatus::kOk) return FailedReadStep(status);
  call.ctx.infoPane.SetInfoText(std::string(PaneText(text)));
  if (call.onRead != nullptr && *call.onRead) (*call.onRead)(field.name, text);
  if (call.read != nullptr) *call.read = std::move(text);
  return {StepOutcome::kDone, {}};
}

// The level in an element's title: the title trimmed, then, if it holds a blank, the text after
// the first blank, trimmed again.
std::string LevelTextOf(const std::string& title) {
  std::string level = TrimBlanks(title);
  const int blank = FindText(level, " ", 0);
  if (blank != -1) level = TrimBlanks(level.substr(blank + 1));
  return level;
}

// "update level %d": row N of the task rows receives the level text of the element's title. A
// line without a row number of the table does nothing and names the row as it was written.
StepResult UpdateLevelStep(const Verb& verb, const StepCall& call) {
  if (call.levels == nullptr) return NoMotionStep();
  const std::string written = call.action.substr(verb.word.size());
  const std::optional<int> row = ScanInt(written);
  if (!row || *row < 0 || *row >= call.levels->LevelRowCount())
    return {StepOutcome::kNotDone, std::string(kMsgNoSuchRow) + TrimBlanks(written)};
  std::string title;
  const PageStatus status = ReadElementProperty(call.ctx.page, call.position, "title", &title);
  if (status != PageStatus::kOk) return FailedReadStep(status);
  call.levels->SetLevelText(*row, LevelTextOf(title));
  return {StepOutcome::kDone, DoneMessage(verb, call)};
}

// A verb's step: its page action and its refusal (nullptr: none), and its outcome on the element.
struct VerbStep {
  VerbKind kind;
  PageAction (*pageAction)(const Verb&, const std::string& action);
  std::string (*refusal)(const Verb&, const std::string& action);
  StepResult (*act)(const Verb&, const StepCall&);
};

// The verbs that act on the element their line finds; the others take the whole line (frame top,
// goto, reload, screenshot) or are the queue runner's (the waits).
constexpr VerbStep kVerbSteps[] = {
    {VerbKind::kClick, PlainAction, nullptr, ClickStep},
    {VerbKind::kHover, PlainAction, nullptr, HoverStep},
    {VerbKind::kSelect, SelectAction, nullptr, SelectStep},
    {VerbKind::kSet, TypingAction, nullptr, TypingStep},
    {VerbKind::kFill, TypingAction, nullptr, TypingStep},
    {VerbKind::kPress, PlainAction, UnknownKeyRefusal, PressStep},
    {VerbKind::kReadProperty, nullptr, nullptr, ReadStep},
    {VerbKind::kUpdateLevel, nullptr, nullptr, UpdateLevelStep},
    {VerbKind::kFrame, PlainAction, nullptr, EnterFrameStep},
};

constexpr const VerbStep* StepOf(VerbKind kind) {
  for (const VerbStep& step : kVerbSteps) {
    if (step.kind == kind) return &step;
  }
  return nullptr;
}

// A verb whose row names a page action has a step that does it.
constexpr bool EveryPageActionHasItsStep() {
  for (const Verb& verb : kVerbs) {
    const VerbStep* step = StepOf(verb.kind);
    if (verb.action != PageAction::Kind::kNone && (step == nullptr || step->pageAction == nullptr))
      return false;
  }
  return true;
}
static_assert(EveryPageActionHasItsStep());

}  // namespace

PageAction PageActionOf(const Verb* verb, const std::string& action) {
  const VerbStep* step = verb != nullptr ? StepOf(verb->kind) : nullptr;
  if (step == nullptr || step->pageAction == nullptr) return {};
  return step->pageAction(*verb, action);
}

std::string RefusalOf(const Verb* verb, const std::string& action) {
  const VerbStep* step = verb != nullptr ? StepOf(verb->kind) : nullptr;
  if (step == nullptr || step->refusal == nullptr) return {};
  return step->refusal(*verb, action);
}

StepResult ActOnElement(const Verb* verb, const StepCall& call) {
  const VerbStep* step = verb != nullptr ? StepOf(verb->kind) : nullptr;
  if (step == nullptr) return NoMotionStep();
  return step->act(*verb, call);
}

// A page that is gone (navigated away) or holds no document after the search no longer has the
// element: that ends like a search that found nothing, rather than as a read of empty text.
StepResult FailedReadStep(PageStatus status) {
  if (status == PageStatus::kBusy) return {StepOutcome::kBusy, std::string(kMsgBusy)};
  return {StepOutcome::kNotFound, std::string(kMsgNotFound)};
}

StepResult NoMotionStep() { return {StepOutcome::kNotDone, std::string(kMsgNoMotion)}; }
