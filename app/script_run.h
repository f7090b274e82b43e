#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/line_outcome.h"
#include "engine/script_variables.h"
#include "log/activity_log.h"
#include "tasks/queue_runner.h"
#include "tasks/run_tally.h"
#include "tasks/script_cursor.h"
#include "tasks/script_program.h"
#include "tasks/timer.h"

// What a script given at start is to do.
struct ScriptPlan {
  std::string lines;                 // each ended by "\n"
  std::vector<std::string> sources;  // "FILE:LINE" of each line
  bool exitWhenDone = false;
  bool stopOnError = false;
  int passes = 1;        // 0: until the window is closed
  int everyMinutes = 0;  // between the end of a pass and the start of the next
  // The steps of a file with block lines; a file without one has its lines queued whole.
  std::optional<ScriptProgram> program = {};
};

// A script given at start: its lines go to the queue once the start page has loaded for the
// first time, or once the first load has taken firstLoadTimeoutMs (a server that never answers,
// a stalled image). The lines that end meanwhile are counted; with stopOnError the rest of a pass
// is dropped at the first that ends without its action done. A pass that is not the last ends
// with its summary (each line not done named by its source) when the queue has run empty, and the
// next starts everyMinutes later. As a run with exitWhenDone ends, the summary of its last pass
// goes to the summary stream and that pass's count gives the exit status; a run that leaves the
// window open is looked at there.
// A file with block lines is stepped through by a cursor instead: each pass gives the queue one
// action at a time, the next once the queue has run empty (and is not paused), and each line
// counts with the verdict of its outcome.
class CScriptRun {
 public:
  static constexpr int kDefaultFirstLoadTimeoutMs = 30000;
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
  using QueueLines =
      std::function<void(const std::string& lines, const std::vector<std::string>& sources)>;

  // queueLines appends lines to queue (and shows it); timer ticks into OnTimer, once the first
  // load has taken too long and, later, when the next pass is due; now times the passes for their
  // summaries.
  CScriptRun(CQueueRunner& queue, QueueLines queueLines, ITimer& timer, CActivityLog& log,
             std::ostream& summary, SteadyNow now = std::chrono::steady_clock::now,
             int firstLoadTimeoutMs = kDefaultFirstLoadTimeoutMs);

  void QueueAfterFirstLoad(ScriptPlan plan);
  // The start page has loaded; only its first load starts the script.
  void OnFirstLoad();
  void OnTimer();
  // Hears of every line that leaves the queue, with its source.
  void OnLineEnded(LineOutcome outcome, const std::string& source);
  // The queue was cleared by hand: the lines it dropped count as not done in the pass that runs.
  void OnQueueCleared(int dropped);
  // Gives the queue the next action of a block script once it has run empty, and ends a pass
  // whose lines have all left the queue when another pass follows.
  void OnQueueIdle();

  // The action of a block script at the head of the queue, while it is there (nullptr: none, or
  // a line queued by hand is at the head).
  const ScriptAction* ActionAtHead() const;
  // What the action at the head gave besides its outcome: the text a store read, the element
  // that an assertion's first condition alone finds.
  void HearRead(const std::string& text);
  void HearFirstAlone(std::optional<ElementProperties> element);
  // secrets with the script's own variables of the pass that runs (${i}, the names stored).
  CVariables VariablesWith(const CVariables& secrets) const;
  // A block script's verdicts are logged through log (the log that conceals the secrets).
  void LogVerdictsTo(ILog& log) { m_verdictLog = &log; }
  // A block script's pass has actions that were never given to the queue.
  bool ActionsLeft() const { return m_cursor.has_value(); }

  // A script was given and the start page has not loaded yet: nobody may have to answer the
  // page's dialogs before its lines can start.
  bool AwaitingFirstLoad() const { return m_bPlanGiven && !m_bFirstLoadSeen; }
  // A script run that ends the program has no line left and no pass to come.
  bool Done() const { return m_bPassRunning && m_bExitWhenDone && LastPass() && PassIdle(); }
  // With exitWhenDone, or when a signal ends the program (endedFromOutside), writes the summary of
  // a pass that has not reported yet; with exitWhenDone also sets the exit status. A signal before
  // the first load ends a run none of whose lines ran: they are counted as dropped, and the exit
  // status is 1 when there were any.
  void Report(bool endedFromOutside = false);
  // 0 unless a script run with exitWhenDone had a line not done or left lines unrun in its last
  // pass, or a signal ended a run whose lines had not started.
  int ExitCode() const { return m_nExitCode; }

 private:
  void StartPass();
  void EndPass();
  void ReportUnstarted();
  bool LastPass() const { return m_nPassesLeft == 1; }
  // No line left in the queue, no wait running and no action left to give.
  bool PassIdle() const { return m_queue.Idle() && !m_cursor; }
  void FeedQueue();
  // How the action at the head counts, judged by the cursor; its message is logged.
  LineOutcome JudgeAction(LineOutcome outcome);
  void StopCursor();

  CQueueRunner& m_queue;
  QueueLines m_queueLines;
  ITimer& m_timer;
  CActivityLog& m_log;
  std::ostream& m_summary;
  SteadyNow m_now;
  const int m_firstLoadTimeoutMs;

  bool m_bPlanGiven = false;
  bool m_bFirstLoadSeen = false;
  ScriptPlan m_plan;
  bool m_bExitWhenDone = false;
  int m_nPassesLeft = 1;  // 0: no end
  bool m_bPassRunning = false;
  bool m_bPassDue = false;      // the timer starts the next pass
  bool m_bStopOnError = false;  // in the pass that runs
  CRunTally m_tally;
  std::vector<std::string> m_notDone;  // "FILE:LINE: outcome" of the pass
  std::chrono::steady_clock::time_point m_passStart;
  int m_nExitCode = 0;
  // Of a block script's pass: its cursor while it has actions to give, the action in the queue
  // and what it gave so far.
  std::optional<CScriptCursor> m_cursor;
  std::optional<ScriptAction> m_action;
  ScriptOutcome m_heard{LineOutcome::kDone};
  ILog* m_verdictLog;
};

// Where the picture of a line not done goes: dir (with or without its trailing '/'), then the
// time and the line's number, "20080305-123456-line14.png".
std::string ErrorScreenshotPath(const std::string& dir, const std::optional<std::tm>& time,
                                const std::string& source);
