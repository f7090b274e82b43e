#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "engine/line_outcome.h"
#include "log/activity_log.h"
#include "tasks/queue_runner.h"
#include "tasks/run_tally.h"
#include "tasks/timer.h"

// A script given at start: its lines go to the queue once the start page has loaded for the
// first time, or once the first load has taken firstLoadTimeoutMs (a server that never answers,
// a stalled image). The lines that end meanwhile are counted; with stopOnError the rest is
// dropped at the first that ends without its action done. As a run with exitWhenDone ends, the
// summary line goes to the summary stream and the count gives the exit status.
class CScriptRun {
 public:
  static constexpr int kDefaultFirstLoadTimeoutMs = 30000;
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

  // queueLines appends lines to queue (and shows it); firstLoadTimer ticks once the first load
  // has taken too long, into OnFirstLoadTimeout; now times the run for its summary.
  CScriptRun(CQueueRunner& queue, std::function<void(const std::string&)> queueLines,
             ITimer& firstLoadTimer, CActivityLog& log, std::ostream& summary,
             SteadyNow now = std::chrono::steady_clock::now,
             int firstLoadTimeoutMs = kDefaultFirstLoadTimeoutMs);

  void QueueAfterFirstLoad(std::string lines, bool exitWhenDone, bool stopOnError);
  // The start page has loaded; only its first load starts the script.
  void OnFirstLoad();
  void OnFirstLoadTimeout();
  // Hears of every line that leaves the queue.
  void OnLineEnded(LineOutcome outcome);

  // A script run that ends the program has no line left.
  bool Done() const { return m_bScriptQueued && m_bExitWhenDone && m_queue.Idle(); }
  // Writes the summary line of a script that was queued with exitWhenDone, and sets the exit
  // status.
  void Report();
  // 0 unless a script run with exitWhenDone had a line not done or left lines unrun.
  int ExitCode() const { return m_nExitCode; }

 private:
  void StartPendingScript();

  CQueueRunner& m_queue;
  std::function<void(const std::string&)> m_queueLines;
  ITimer& m_firstLoadTimer;
  CActivityLog& m_log;
  std::ostream& m_summary;
  SteadyNow m_now;
  const int m_firstLoadTimeoutMs;

  bool m_bFirstLoadSeen = false;
  std::string m_strPendingScript;
  bool m_bExitWhenDone = false;
  bool m_bStopOnError = false;
  bool m_bScriptQueued = false;
  CRunTally m_tally;
  std::chrono::steady_clock::time_point m_scriptStart;
  int m_nExitCode = 0;
};
