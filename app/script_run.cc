#include "app/script_run.h"

#include <algorithm>

namespace {

constexpr int kMillisPerMinute = 60 * 1000;

// The line that stands in the queue for an action: a line without the blanks and tabs that indent
// it in its block, a block line as written, an echo with its text on one line.
std::string QueueLineOf(const ScriptAction& action) {
  if (action.kind == ScriptAction::Kind::kRun)
    return action.line.substr(std::min(action.line.find_first_not_of(" \t"), action.line.size()));
  if (action.kind != ScriptAction::Kind::kEcho) return action.line;
  std::string line = "echo " + action.line;
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

// The lines of a pass that count when each runs once: all but repeat, else, end and stop.
int CountedLines(const ScriptProgram& program) {
  return static_cast<int>(
      std::count_if(program.steps.begin(), program.steps.end(), [](const ScriptStep& step) {
        switch (step.kind) {
          case ScriptStepKind::kRepeat:
          case ScriptStepKind::kElse:
          case ScriptStepKind::kEnd:
          case ScriptStepKind::kStop:
            return false;
          default:
            return true;
        }
      }));
}

}  // namespace

CScriptRun::CScriptRun(CQueueRunner& queue, QueueLines queueLines, ITimer& timer, CActivityLog& log,
                       std::ostream& summary, SteadyNow now, int firstLoadTimeoutMs)
    : m_queue(queue),
      m_queueLines(std::move(queueLines)),
      m_timer(timer),
      m_log(log),
      m_summary(summary),
      m_now(std::move(now)),
      m_firstLoadTimeoutMs(firstLoadTimeoutMs),
      m_verdictLog(&log) {}

void CScriptRun::QueueAfterFirstLoad(ScriptPlan plan) {
  m_plan = std::move(plan);
  m_bPlanGiven = true;
  m_passStart = m_now();  // a run ended before its first load reports the time it waited
  m_bExitWhenDone = m_plan.exitWhenDone;
  m_nPassesLeft = m_plan.passes;
  m_timer.Set(m_firstLoadTimeoutMs);
}

void CScriptRun::OnFirstLoad() {
  if (m_bFirstLoadSeen) return;
  m_bFirstLoadSeen = true;
  m_timer.Kill();
  StartPass();
}

// Before the first load the tick is its time-out; after it, the next pass is due.
void CScriptRun::OnTimer() {
  if (m_bFirstLoadSeen) {
    if (!m_bPassDue) return;
    m_bPassDue = false;
    m_timer.Kill();
    return StartPass();
  }
  m_log.WriteLog("Start page still loading after " + std::to_string(m_firstLoadTimeoutMs / 1000) +
                 " s: the script starts");
  OnFirstLoad();
}

// An empty script is a run too when it ends the program: it reports and exits at once.
void CScriptRun::StartPass() {
  if (m_plan.lines.empty() && !m_bExitWhenDone) return;
  m_bPassRunning = true;
  m_bStopOnError = m_plan.stopOnError;
  m_tally = CRunTally();
  m_notDone.clear();
  m_passStart = m_now();
  if (!m_plan.program) return m_queueLines(m_plan.lines, m_plan.sources);
  m_cursor.emplace(*m_plan.program);
  m_action.reset();
  FeedQueue();
}

// One action at a time, so that each sees the page and the variables that the one before left.
void CScriptRun::FeedQueue() {
  if (!m_cursor || m_action || !m_queue.Idle() || m_queue.Paused()) return;
  ScriptAction action = m_cursor->Next();
  if (action.kind == ScriptAction::Kind::kEnd) return m_cursor.reset();
  m_heard = {LineOutcome::kDone};
  m_action = std::move(action);
  m_queueLines(QueueLineOf(*m_action) + "\n", {m_action->source});
}

const ScriptAction* CScriptRun::ActionAtHead() const {
  // A line queued by hand has no source, and stands behind the action.
  return m_action && !m_queue.HeadSource().empty() ? &*m_action : nullptr;
}

void CScriptRun::HearRead(const std::string& text) {
  if (m_action) m_heard.read = text;
}

void CScriptRun::HearFirstAlone(std::optional<ElementProperties> element) {
  if (m_action) m_heard.firstAlone = std::move(element);
}

CVariables CScriptRun::VariablesWith(const CVariables& secrets) const {
  return m_cursor ? m_cursor->VariablesWith(secrets) : secrets;
}

LineOutcome CScriptRun::JudgeAction(LineOutcome outcome) {
  m_heard.outcome = outcome;
  const ScriptVerdict verdict = m_cursor->OnOutcome(m_heard);
  m_action.reset();
  if (!verdict.message.empty()) m_verdictLog->WriteLog(verdict.message);
  return verdict.outcome;
}

// The action in the queue, if any, was dropped with it; the cursor gives no more.
void CScriptRun::StopCursor() {
  if (m_cursor) m_cursor->Stop();
  m_action.reset();
}

void CScriptRun::OnLineEnded(LineOutcome outcome, const std::string& source) {
  if (!m_bPassRunning) return;
  if (m_action && m_cursor && !source.empty()) outcome = JudgeAction(outcome);
  m_tally.Count(outcome);
  if (outcome == LineOutcome::kDone) return;
  // The line's last log message tells how it ended.
  if (!source.empty()) m_notDone.push_back(source + ": " + m_log.LastMessage());
  if (!m_bStopOnError) return;
  m_bStopOnError = false;
  const int dropped = m_queue.Clear();
  const std::string rest =
      m_cursor ? "the rest of the pass dropped" : std::to_string(dropped) + " lines dropped";
  StopCursor();
  m_log.WriteLog("Stopped at a line not done" + (source.empty() ? "" : " (" + source + ")") + ": " +
                 rest);
}

void CScriptRun::OnQueueCleared(int dropped) {
  if (!m_bPassRunning) return;
  m_tally.CountDropped(dropped);
  StopCursor();
}

void CScriptRun::OnQueueIdle() {
  FeedQueue();
  if (!m_bPassRunning || LastPass() || !PassIdle()) return;
  EndPass();
  if (m_nPassesLeft > 1) --m_nPassesLeft;
  m_bPassDue = true;
  m_timer.Set(m_plan.everyMinutes * kMillisPerMinute);
}

void CScriptRun::EndPass() {
  m_bPassRunning = false;
  const std::chrono::duration<double> elapsed = m_now() - m_passStart;
  m_summary << m_tally.Summary(elapsed.count()) << "\n";
  for (const std::string& line : m_notDone) m_summary << line << "\n";
  m_summary << std::flush;
  if (m_bExitWhenDone) m_nExitCode = m_tally.ExitStatus(!PassIdle());
}

// A run that leaves the window open is looked at there: only one that ends the program, or that a
// signal ends, reports.
void CScriptRun::Report(bool endedFromOutside) {
  if (endedFromOutside && AwaitingFirstLoad()) return ReportUnstarted();
  if (m_bPassRunning && (m_bExitWhenDone || endedFromOutside)) EndPass();
}

void CScriptRun::ReportUnstarted() {
  m_tally.CountDropped(m_plan.program ? CountedLines(*m_plan.program)
                                      : static_cast<int>(std::count(m_plan.lines.begin(),
                                                                    m_plan.lines.end(), '\n')));
  m_bPassRunning = true;
  m_bPlanGiven = false;  // reported: no load is awaited any more
  EndPass();
  m_nExitCode = m_tally.ExitStatus(false);
}

std::string ErrorScreenshotPath(const std::string& dir, const std::optional<std::tm>& time,
                                const std::string& source) {
  char stamp[32] = "";
  if (time) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S-", &*time);
  const std::string separator = dir.ends_with('/') ? "" : "/";
  return dir + separator + stamp + "line" + source.substr(source.rfind(':') + 1) + ".png";
}
