/*
 * Takes one queued line from its text to a logged outcome. RunQueuedCommand logs the line,
 * replaces its variables and hands it to the first taker: the frame-top step, then the view, then
 * SearchAndAct, which finds the element and calls back into ActOnElement. Whichever ran returns a
 * StepResult, whose message is logged and whose outcome ToLineOutcome folds into the smaller set a
 * caller sees. FindQueuedElement uses the same search with a callback that does nothing.
 */
#include "engine/run_queued_command.h"

#include "engine/command_steps.h"
#include "engine/find_element.h"
#include "engine/text.h"

namespace {

// The level in an element's title: the title trimmed, then, if it holds a blank, the text after
// the first blank, trimmed again.
std::string LevelTextOf(const std::string& title) {
  std::string level = TrimBlanks(title);
  // " 聚义厅 12 " gives "12" and "a b  c" gives "b  c", since only the first blank splits; "城门" has
  // none and stays whole.
  const int blank = FindText(level, " ", 0);
  if (blank != -1) level = TrimBlanks(level.substr(blank + 1));
  return level;
}

// "update level %d": row N of levels receives the level text of the element's title. A line
// without a row number of the table does nothing and names the row as it was written.
StepResult UpdateLevelStep(IPage& page, ILevelRows& levels, const Verb& verb,
                           const std::string& action, int position) {
  const std::string written = action.substr(verb.word.size());
  const std::optional<int> row = ScanInt(written);
  // Checked before the title is read, so a bad row costs no further page call. With 32 rows, 31 is
  // the last one accepted.
  if (!row || *row < 0 || *row >= levels.LevelRowCount())
    return {StepOutcome::kNotDone, "No such task row: " + TrimBlanks(written)};
  std::string title;
  // The element may be gone or the page busy by now. Nothing has been stored yet, so a busy line
  // can be run again.
  PageStatus status = ReadElementProperty(page, position, "title", &title);
  if (status != PageStatus::kOk) return FailedReadStep(status);
  levels.SetLevelText(*row, LevelTextOf(title));
  return {StepOutcome::kDone, std::string(verb.queuedMessage)};
}

StepResult ActOnElement(CommandContext& ctx, ILevelRows& levels, const QueueSeams& seams,
                        const Verb* verb, const std::string& action, int position,
                        ActionStatus acted) {
  if (verb == nullptr) return NoMotionStep();
  if (verb->kind == VerbKind::kUpdateLevel) {
    return UpdateLevelStep(ctx.page, levels, *verb, action, position);
  }
  if (verb->kind == VerbKind::kReadProperty) {
    // The dereference relies on each action of kind kReadProperty naming a field that
    // PropertyOfAction knows.
    const PropertyField& field = *PropertyOfAction(action);
    std::string text;
    StepResult step = ReadPropertyStep(ctx.page, ctx.infoPane, position, field, text);
    // A failed read is not reported, and an empty onRead must be skipped because calling it would
    // throw.
    if (step.outcome == StepOutcome::kDone && seams.onRead) seams.onRead(field.name, text);
    return step;
  }
  if (verb->kind == VerbKind::kPress) {
    return PressKeyStep(*verb, action, acted, ctx.keys, verb->queuedMessage);
  }
  return PageActionStep(*verb, action, acted, verb->queuedMessage);
}

// The verbs of the view take the whole line, which holds no conditions.
const Verb* ViewVerbOf(const std::string& line) {
  const Verb* verb = FindVerb(line, kQueue);
  if (verb == nullptr) return nullptr;
  switch (verb->kind) {
    case VerbKind::kGoto:
    case VerbKind::kReload:
    case VerbKind::kScreenshot:
      return verb;
    // Other verbs need an element, so null sends their lines on to the search.
    default:
      return nullptr;
  }
}

// goto URL, reload, screenshot FILE: what follows the word, trimmed, is the address or the file.
StepResult ViewStep(IViewControl& view, const Verb& verb, const std::string& line) {
  const std::string argument = TrimBlanks(line.substr(verb.word.size()));
  const StepResult done{StepOutcome::kDone, std::string(verb.queuedMessage)};
  switch (verb.kind) {
    case VerbKind::kGoto:
      if (view.Navigate(argument)) return done;
      return {StepOutcome::kNotDone, "Bad address: " + argument};
    case VerbKind::kReload:
      view.Reload();
      return done;
    default:
      break;
  }
  // Only kScreenshot comes this far, because ViewVerbOf lets no other kind through.
  std::string error;
  if (argument.empty()) return {StepOutcome::kNotDone, "Bad screenshot: no file named"};
  if (!view.SaveSnapshot(argument, &error)) return {StepOutcome::kNotDone, error};
  return {StepOutcome::kDone, "Screenshot saved: " + argument};
}

LineOutcome ToLineOutcome(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::kBusy:
      return LineOutcome::kBusy;
    case StepOutcome::kNotFound:
    // A condition that cannot be read counts as not found here; only the logged message tells the
    // two apart.
    case StepOutcome::kUnreadable:
      return LineOutcome::kNotFound;
    case StepOutcome::kDone:
      return LineOutcome::kDone;
    case StepOutcome::kNotDone:
      break;
  }
  return LineOutcome::kOther;
}

}  // namespace

LineOutcome RunQueuedCommand(CommandContext& ctx, ILevelRows& levels, std::string line,
                             const QueueSeams& seams) {
  // Logged before Expand, so the log receives ${NAME} and not its value.
  ctx.log.WriteLog(line);
  if (seams.variables != nullptr) line = seams.variables->Expand(line);
  const Verb* viewVerb = seams.view != nullptr ? ViewVerbOf(line) : nullptr;
  std::optional<StepResult> frameTop =
      FrameTopStep(ctx.page, line, kQueue, VerbOfKind(VerbKind::kFrameTop).queuedMessage);
  // Only the chosen branch is evaluated, so a line taken by frame top or the view never starts a
  // search.
  const StepResult step =
      frameTop ? std::move(*frameTop)
      : viewVerb != nullptr
          ? ViewStep(*seams.view, *viewVerb, line)
          : SearchAndAct(ctx.page, ctx.infoPane, line, /*trimProperty=*/false, kQueue,
                         [&](const Verb* verb, const ParsedCommand& command, int position,
                             ActionStatus acted) {
                           return ActOnElement(ctx, levels, seams, verb, command.action, position,
                                               acted);
                         });
  // Some steps have nothing to say, such as a property read that succeeds; the line then stands
  // alone in the log.
  if (!step.message.empty()) ctx.log.WriteLog(step.message);
  return ToLineOutcome(step.outcome);
}

LineOutcome FindQueuedElement(CommandContext& ctx, const std::string& line,
                              const CVariables* variables) {
  const StepResult step =
      SearchAndAct(ctx.page, ctx.infoPane, variables ? variables->Expand(line) : line,
                   /*trimProperty=*/false, kQueueRunner,
                   [](const Verb*, const ParsedCommand&, int, ActionStatus) {
                     return StepResult{StepOutcome::kDone, {}};
                   });
  // Handled before ToLineOutcome, which would turn it into kNotFound: a caller that waits could
  // not tell a faulty condition from an element that has yet to appear.
  if (step.outcome == StepOutcome::kUnreadable) {
    ctx.log.WriteLog(step.message);
    return LineOutcome::kOther;
  }
  return ToLineOutcome(step.outcome);
}
