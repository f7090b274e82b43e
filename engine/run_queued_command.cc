/*
 * Runs one line of the command queue and reduces what came of it to a LineOutcome; it can also
 * tell whether a line's element is found, with a callback that leaves the element alone.
 * RunQueuedCommand tries three routes in order: the step to the top frame, the verbs of the view,
 * then SearchAndAct, whose callback hands the element to ActOnElement. FindScriptCondition builds
 * on FindQueuedElement and may search again to explain a miss. Both ways of running a line end in
 * LineOutcomeOf.
 */
#include "engine/run_queued_command.h"

#include "engine/command_steps.h"
#include "engine/find_element.h"
#include "engine/text.h"
#include "engine/verb_steps.h"

namespace {

// The verbs of the view take the whole line, which holds no conditions.
const Verb* ViewVerbOf(const std::string& line) {
  const Verb* verb = FindVerb(line, kQueue);
  if (verb == nullptr) return nullptr;
  switch (verb->kind) {
    case VerbKind::kGoto:
    case VerbKind::kReload:
    case VerbKind::kScreenshot:
      return verb;
    default:
      return nullptr;
  }
}

// goto URL, reload, screenshot FILE: what follows the word, trimmed, is the address or the file.
StepResult ViewStep(IViewControl& view, const Verb& verb, const std::string& line) {
  // The cut counts from the start of line, so line must begin with the verb's word: "screenshot
  // a.png " leaves "a.png".
  const std::string argument = TrimBlanks(line.substr(verb.word.size()));
  const StepResult done{StepOutcome::kDone, std::string(verb.queuedMessage)};
  switch (verb.kind) {
    case VerbKind::kGoto:
      if (view.Navigate(argument)) return done;
      return {StepOutcome::kNotDone, std::string(kMsgBadAddress) + argument};
    case VerbKind::kReload:
      view.Reload();
      return done;
    // The screenshot leaves the switch here: its message ends with the file name, so done does not
    // fit it.
    default:
      break;
  }
  std::string error;
  if (argument.empty()) return {StepOutcome::kNotDone, std::string(kMsgNoScreenshotFile)};
  if (!view.SaveSnapshot(argument, &error)) return {StepOutcome::kNotDone, error};
  return {StepOutcome::kDone, std::string(kMsgScreenshotSaved) + argument};
}

// line with only its first condition, its action (and so its ordinal) kept; nullopt for a line
// of fewer than two conditions.
std::optional<std::string> FirstConditionLine(const std::string& line) {
  const ParsedCommand command = ParseCommand(line);
  // With a single condition the shortened line would only repeat the search that has just missed.
  if (!command.hasThat || command.conditionCount < 2) return std::nullopt;
  // "click element2 that id = a AND className = b" becomes "click element2 that id = a".
  return command.action + " that " + command.conditions[0].text;
}

// The properties of the element that line finds, or nullopt.
std::optional<ElementProperties> PropertiesFound(CommandContext& ctx, const std::string& line) {
  // Set only inside the callback, so it stays nullopt when the search never gets there or when
  // ReadAll fails.
  std::optional<ElementProperties> found;
  SearchAndAct(ctx.page, ctx.infoPane, line, /*trimProperty=*/false, kQueueRunner,
               [&](const Verb*, const ParsedCommand&, int position, ActionStatus) {
                 ElementProperties properties;
                 if (ctx.page.ReadAll(position, &properties) == PageStatus::kOk)
                   found = std::move(properties);
                 return StepResult{StepOutcome::kDone, {}};
               });
  return found;
}

}  // namespace

// kUnreadable and kNotFound become the same outcome here, so a caller that must tell them apart
// has to look at the StepOutcome first, as FindQueuedElement does.
LineOutcome LineOutcomeOf(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::kBusy:
      return LineOutcome::kBusy;
    case StepOutcome::kNotFound:
    case StepOutcome::kUnreadable:
      return LineOutcome::kNotFound;
    case StepOutcome::kDone:
      return LineOutcome::kDone;
    case StepOutcome::kNotDone:
      break;
  }
  return LineOutcome::kOther;
}

LineOutcome RunQueuedCommand(CommandContext& ctx, ILevelRows& levels, std::string line,
                             const QueueSeams& seams) {
  // Written before the variables are expanded, so the log shows the line as it was queued, not the
  // values put into it.
  if (!seams.lineLogged) ctx.log.WriteLog(line);
  if (seams.variables != nullptr) line = seams.variables->Expand(line);
  // Without a view, a line such as "reload" goes on to the search like any other.
  const Verb* viewVerb = seams.view != nullptr ? ViewVerbOf(line) : nullptr;
  std::optional<StepResult> frameTop =
      FrameTopStep(ctx.page, line, kQueue, VerbOfKind(VerbKind::kFrameTop).queuedMessage);
  const StepResult step =
      frameTop ? std::move(*frameTop)
      : viewVerb != nullptr
          ? ViewStep(*seams.view, *viewVerb, line)
          : SearchAndAct(ctx.page, ctx.infoPane, line, /*trimProperty=*/false, kQueue,
                         [&](const Verb* verb, const ParsedCommand& command, int position,
                             ActionStatus acted) {
                           return ActOnElement(verb, {.ctx = ctx,
                                                      .context = kQueue,
                                                      .action = command.action,
                                                      .position = position,
                                                      .acted = acted,
                                                      .levels = &levels,
                                                      .onRead = &seams.onRead});
                         });
  // Has to come before the message is logged: a held miss reports kBusy and leaves no message
  // behind. An unreadable line is not held.
  if (seams.holdNotFound && step.outcome == StepOutcome::kNotFound) return LineOutcome::kBusy;
  if (!step.message.empty()) ctx.log.WriteLog(step.message);
  return LineOutcomeOf(step.outcome);
}

LineOutcome FindQueuedElement(CommandContext& ctx, const std::string& line,
                              const CVariables* variables) {
  const StepResult step =
      SearchAndAct(ctx.page, ctx.infoPane, variables ? variables->Expand(line) : line,
                   /*trimProperty=*/false, kQueueRunner,
                   [](const Verb*, const ParsedCommand&, int, ActionStatus) {
                     return StepResult{StepOutcome::kDone, {}};
                   });
  // Caught before LineOutcomeOf, which would pass it off as an element that is not there. A plain
  // miss logs nothing here.
  if (step.outcome == StepOutcome::kUnreadable) {
    ctx.log.WriteLog(step.message);
    return LineOutcome::kOther;
  }
  return LineOutcomeOf(step.outcome);
}

ConditionAnswer FindScriptCondition(CommandContext& ctx, const std::string& line,
                                    const CVariables* variables, bool explainMiss) {
  // Expanded once for both searches; FindQueuedElement gets no variables below, so values already
  // put in are not expanded again.
  const std::string expanded = variables ? variables->Expand(line) : line;
  ConditionAnswer answer{FindQueuedElement(ctx, expanded)};
  // Only a miss is worth the second search; a busy page or an unreadable line returns at once,
  // with firstAlone unset.
  if (answer.outcome != LineOutcome::kNotFound || !explainMiss) return answer;
  if (const std::optional<std::string> first = FirstConditionLine(expanded))
    answer.firstAlone = PropertiesFound(ctx, *first);
  return answer;
}
