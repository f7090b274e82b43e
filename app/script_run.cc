#include "app/script_run.h"

CScriptRun::CScriptRun(CQueueRunner& queue, std::function<void(const std::string&)> queueLines,
                       ITimer& firstLoadTimer, CActivityLog& log, std::ostream& summary,
                       SteadyNow now, int firstLoadTimeoutMs)
    : m_queue(queue),
      m_queueLines(std::move(queueLines)),
      m_firstLoadTimer(firstLoadTimer),
      m_log(log),
      m_summary(summary),
      m_now(std::move(now)),
      m_firstLoadTimeoutMs(firstLoadTimeoutMs) {}

void CScriptRun::QueueAfterFirstLoad(std::string lines, bool exitWhenDone, bool stopOnError) {
  m_strPendingScript = std::move(lines);
  m_bExitWhenDone = exitWhenDone;
  m_bStopOnError = stopOnError;
  m_firstLoadTimer.Set(m_firstLoadTimeoutMs);
}

void CScriptRun::OnFirstLoad() { StartPendingScript(); }

void CScriptRun::OnFirstLoadTimeout() {
  if (m_bFirstLoadSeen) return;
  m_log.WriteLog("Start page still loading after " + std::to_string(m_firstLoadTimeoutMs / 1000) +
                 " s: the script starts");
  StartPendingScript();
}

// An empty script is a run too when it ends the program: it reports and exits at once.
void CScriptRun::StartPendingScript() {
  if (m_bFirstLoadSeen) return;
  m_bFirstLoadSeen = true;
  m_firstLoadTimer.Kill();
  if (m_strPendingScript.empty() && !m_bExitWhenDone) return;
  m_queueLines(m_strPendingScript);
  m_strPendingScript.clear();
  m_bScriptQueued = true;
  m_scriptStart = m_now();
}

void CScriptRun::OnLineEnded(LineOutcome outcome) {
  if (!m_bScriptQueued) return;
  m_tally.Count(outcome);
  if (!m_bStopOnError || outcome == LineOutcome::kDone) return;
  m_bStopOnError = false;
  m_log.WriteLog("Stopped at a line not done: " + std::to_string(m_queue.Clear()) +
                 " lines dropped");
}

// A run that leaves the window open is looked at there: only one that ends the program reports.
void CScriptRun::Report() {
  if (!m_bScriptQueued || !m_bExitWhenDone) return;
  const std::chrono::duration<double> elapsed = m_now() - m_scriptStart;
  m_summary << m_tally.Summary(elapsed.count()) << std::endl;
  m_nExitCode = m_tally.ExitStatus(!m_queue.Idle());
}
