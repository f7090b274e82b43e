#include "app/script_run.h"

#include <algorithm>

namespace {

constexpr int kMillisPerMinute = 60 * 1000;

}  // namespace

CScriptRun::CScriptRun(CQueueRunner& queue, QueueLines queueLines, ITimer& timer, CActivityLog& log,
                       std::ostream& summary, SteadyNow now, int firstLoadTimeoutMs)
    : m_queue(queue),
      m_queueLines(std::move(queueLines)),
      m_timer(timer),
      m_log(log),
      m_summary(summary),
      m_now(std::move(now)),
      m_firstLoadTimeoutMs(firstLoadTimeoutMs) {}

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
  m_queueLines(m_plan.lines, m_plan.sources);
  m_bPassRunning = true;
  m_bStopOnError = m_plan.stopOnError;
  m_tally = CRunTally();
  m_notDone.clear();
  m_passStart = m_now();
}

void CScriptRun::OnLineEnded(LineOutcome outcome, const std::string& source) {
  if (!m_bPassRunning) return;
  m_tally.Count(outcome);
  if (outcome == LineOutcome::kDone) return;
  // The line's last log message tells how it ended.
  if (!source.empty()) m_notDone.push_back(source + ": " + m_log.LastMessage());
  if (!m_bStopOnError) return;
  m_bStopOnError = false;
  const int dropped = m_queue.Clear();
  m_log.WriteLog("Stopped at a line not done" + (source.empty() ? "" : " (" + source + ")") + ": " +
                 std::to_string(dropped) + " lines dropped");
}

void CScriptRun::OnQueueCleared(int dropped) {
  if (m_bPassRunning) m_tally.CountDropped(dropped);
}

void CScriptRun::OnQueueIdle() {
  if (!m_bPassRunning || LastPass() || !m_queue.Idle()) return;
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
  if (m_bExitWhenDone) m_nExitCode = m_tally.ExitStatus(!m_queue.Idle());
}

// A run that leaves the window open is looked at there: only one that ends the program, or that a
// signal ends, reports.
void CScriptRun::Report(bool endedFromOutside) {
  if (endedFromOutside && AwaitingFirstLoad()) return ReportUnstarted();
  if (m_bPassRunning && (m_bExitWhenDone || endedFromOutside)) EndPass();
}

void CScriptRun::ReportUnstarted() {
  m_tally.CountDropped(
      static_cast<int>(std::count(m_plan.lines.begin(), m_plan.lines.end(), '\n')));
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
