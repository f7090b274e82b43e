#include "engine/run_queued_command.h"

#include "engine/command_steps.h"
#include "engine/find_element.h"
#include "engine/text.h"

namespace {

// The level in an element's title: the title trimmed, then, if it holds a blank, the text after
// the first blank, trimmed again.
std::string LevelTextOf(const std::string& title) {
  std::string level = TrimBlanks(title);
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
  if (!row || *row < 0 || *row >= levels.LevelRowCount())
    return {StepOutcome::kNotDone, "No such task row: " + TrimBlanks(written)};
  std::string title;
  PageStatus status = ReadElementProperty(page, position, "title", &title);
  if (status != PageStatus::kOk) return FailedReadStep(status);
  levels.SetLevelText(*row, LevelTextOf(title));
  return {StepOutcome::kDone, std::string(verb.queuedMessage)};
}

StepResult ActOnElement(CommandContext& ctx, ILevelRows& levels, const Verb* verb,
                        const std::string& action, int position, ActionStatus acted) {
  if (verb == nullptr) return NoMotionStep();
  if (verb->kind == VerbKind::kUpdateLevel) {
    return UpdateLevelStep(ctx.page, levels, *verb, action, position);
  }
  if (verb->kind == VerbKind::kReadProperty) {
    std::string ignored;
    return ReadPropertyStep(ctx.page, ctx.infoPane, position, *PropertyOfAction(action), ignored);
  }
  return PageActionStep(*verb, action, acted, verb->queuedMessage);
}

LineOutcome ToLineOutcome(StepOutcome outcome) {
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

}  // namespace

LineOutcome RunQueuedCommand(CommandContext& ctx, ILevelRows& levels, std::string line) {
  ctx.log.WriteLog(line);
  const StepResult step = SearchAndAct(
      ctx.page, ctx.infoPane, line, /*trimProperty=*/false, kQueue,
      [&](const Verb* verb, const ParsedCommand& command, int position, ActionStatus acted) {
        return ActOnElement(ctx, levels, verb, command.action, position, acted);
      });
  if (!step.message.empty()) ctx.log.WriteLog(step.message);
  return ToLineOutcome(step.outcome);
}

LineOutcome FindQueuedElement(CommandContext& ctx, const std::string& line) {
  const StepResult step =
      SearchAndAct(ctx.page, ctx.infoPane, line, /*trimProperty=*/false, kQueueRunner,
                   [](const Verb*, const ParsedCommand&, int, ActionStatus) {
                     return StepResult{StepOutcome::kDone, {}};
                   });
  if (step.outcome == StepOutcome::kUnreadable) {
    ctx.log.WriteLog(step.message);
    return LineOutcome::kOther;
  }
  return ToLineOutcome(step.outcome);
}
