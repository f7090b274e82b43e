#include "engine/run_queued_command.h"

#include <algorithm>

#include "engine/command_steps.h"
#include "engine/find_element.h"
#include "engine/text.h"

namespace {

constexpr std::string_view kUpdateLevelWord = "update level";
constexpr std::string_view kOk = "Ok";

// The level in an element's title: the title trimmed, then, if it holds a blank, the text after
// the first blank, trimmed again.
std::string LevelTextOf(const std::string& title) {
  std::string level = TrimBlanks(title);
  const int blank = FindText(level, " ", 0);
  if (blank != -1) level = TrimBlanks(level.substr(blank + 1));
  return level;
}

// "update level %d": row N of tasks receives the level text of the element's title. A line
// without a row number of the table does nothing and logs nothing.
StepResult UpdateLevelStep(IPage& page, CTaskTable& tasks, const std::string& action,
                           int position) {
  const std::optional<int> row = ScanInt(std::string_view(action).substr(kUpdateLevelWord.size()));
  const int rowCount = std::min(tasks.m_nTaskCount, kMaxTasks);
  if (!row || *row < 0 || *row >= rowCount) return {StepOutcome::kNotDone, {}};
  std::string title;
  PageStatus status = ReadElementProperty(page, position, "title", &title);
  if (status != PageStatus::kOk) return FailedReadStep(status);
  tasks.m_tasks[*row].levelText = LevelTextOf(title);
  return {StepOutcome::kDone, std::string(kOk)};
}

StepResult ActOnElement(CommandContext& ctx, CTaskTable& tasks, const std::string& action,
                        int position, ActionStatus acted) {
  if (StartsWith(action, kClickWord)) return ClickStep(acted, kOk);
  if (StartsWith(action, kSelectWord)) return SelectStep(acted, kOk);
  if (StartsWith(action, kSetWord)) return SetStep(action, acted, kOk);
  if (StartsWith(action, kUpdateLevelWord)) {
    return UpdateLevelStep(ctx.page, tasks, action, position);
  }
  if (const PropertyField* field = PropertyActionOf(action)) {
    std::string ignored;
    return ReadPropertyStep(ctx.page, ctx.panes, position, *field, ignored);
  }
  return NoMotionStep();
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

LineOutcome RunQueuedCommand(CommandContext& ctx, CTaskTable& tasks, std::string line) {
  ctx.log.WriteLog(line);
  const StepResult step = SearchAndAct(
      ctx.page, ctx.panes, line, /*trimProperty=*/false,
      [](const ParsedCommand& command) { return PageActionOf(command.action); },
      [&](const ParsedCommand& command, int position, ActionStatus acted) {
        return ActOnElement(ctx, tasks, command.action, position, acted);
      });
  if (!step.message.empty()) ctx.log.WriteLog(step.message);
  return ToLineOutcome(step.outcome);
}

LineOutcome FindQueuedElement(CommandContext& ctx, const std::string& line) {
  const StepResult step = SearchAndAct(
      ctx.page, ctx.panes, line, /*trimProperty=*/false,
      [](const ParsedCommand&) { return PageAction{}; },
      [](const ParsedCommand&, int, ActionStatus) {
        return StepResult{StepOutcome::kDone, {}};
      });
  if (step.outcome == StepOutcome::kUnreadable) {
    ctx.log.WriteLog(step.message);
    return LineOutcome::kOther;
  }
  return ToLineOutcome(step.outcome);
}
