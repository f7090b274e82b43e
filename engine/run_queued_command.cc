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
  const std::string argument = TrimBlanks(line.substr(verb.word.size()));
  const StepResult done{StepOutcome::kDone, std::string(verb.queuedMessage)};
  switch (verb.kind) {
    case VerbKind::kGoto:
      if (view.Navigate(argument)) return done;
      return {StepOutcome::kNotDone, std::string(kMsgBadAddress) + argument};
    case VerbKind::kReload:
      view.Reload();
      return done;
    default:
      break;
  }
  std::string error;
  if (argument.empty()) return {StepOutcome::kNotDone, std::string(kMsgNoScreenshotFile)};
  if (!view.SaveSnapshot(argument, &error)) return {StepOutcome::kNotDone, error};
  return {StepOutcome::kDone, std::string(kMsgScreenshotSaved) + argument};
}

}  // namespace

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
  ctx.log.WriteLog(line);
  if (seams.variables != nullptr) line = seams.variables->Expand(line);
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
                           return ActOnElement(verb, {ctx, kQueue, command.action, position, acted,
                                                      &levels, nullptr, &seams.onRead});
                         });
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
  if (step.outcome == StepOutcome::kUnreadable) {
    ctx.log.WriteLog(step.message);
    return LineOutcome::kOther;
  }
  return LineOutcomeOf(step.outcome);
}
