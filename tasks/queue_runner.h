#pragma once

#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_outcome.h"
#include "log/clock.h"
#include "tasks/timer.h"

// Works off the pending-command queue, one line per tick of timer 0. A line whose first word is
// "wait" pauses the queue ("wait N" for N whole seconds; anything else after the word is a bad
// wait); a first word that is "wait" in another case or with more glued on is a bad wait too, so
// that a mistyped wait never acts on the page; "wait until that CONDITIONS" polls the page until
// an element
// matches; any other line goes to the queued executor and leaves the queue only once the
// executor reports it ended, otherwise it is tried again 100 ms later; a line that has found the
// page busy for kMaxBusySeconds in a row (by the clock) is dropped, so that a hung page cannot
// hold the queue for good. The queue can be paused (no line is taken; the line that runs
// finishes) and cleared.
class CQueueRunner {
 public:
  static constexpr int kQueueTimerId = 0;
  static constexpr int kWaitPeriodMs = 1000;
  static constexpr int kRetryPeriodMs = 100;
  static constexpr int kMaxBusySeconds = 120;
  static constexpr int kPollPeriodMs = 500;
  // "wait until": a poll at once, then every kPollPeriodMs for 10 s.
  static constexpr int kWaitUntilPolls = 21;
  static constexpr int kMaxWaitSeconds = 3600;

  // clock times the busy answers; writeLog receives the runner's own log lines; runQueuedCommand
  // runs one line and tells how it ended (kBusy: try again later); findElement searches the
  // element of a line's conditions without acting on it (kOther: the conditions cannot be read,
  // and it has logged why); lineEnded hears of every line that leaves the queue, once, with its
  // source.
  CQueueRunner(ITimer& timer, IClock& clock, std::function<void(const std::string&)> writeLog,
               std::function<LineOutcome(std::string)> runQueuedCommand,
               std::function<LineOutcome(const std::string&)> findElement,
               std::function<void(LineOutcome, const std::string& source)> lineEnded);

  // Replaces the variables of a wait line before it is read (none: the line is read as it is);
  // the log keeps the line as written.
  void SetExpand(std::function<std::string(std::string_view)> expand) {
    m_expand = std::move(expand);
  }

  // The pause after each line of a script (one with a source) that leaves the queue; the other
  // lines, and the tries again of a busy line, keep kRetryPeriodMs.
  void SetPace(int ms) { m_paceMs = ms; }
  // How long (in whole seconds by the clock, 0: not at all) a line whose element is not found
  // may be tried again, from its first try that did not end: the busy answers and those of an
  // element not yet found share that time (see MayRetryNotFound).
  void SetTimeout(int seconds) { m_timeoutSeconds = seconds; }
  // A line is then logged by its first try only.
  bool HasTimeout() const { return m_timeoutSeconds > 0; }
  // Whether the head line, should its element not be found now, is to be tried again: the
  // executor then answers kBusy without a log line; once the time is up it logs the miss.
  bool MayRetryNotFound() const;

  // Handles one tick of the timer with this identifier; other identifiers are ignored.
  void OnTimer(int id);

  // Appends text (lines ended by "\n") to the queue. A last line that still lacks its "\n" is
  // ended first, so that it is not joined to the first appended line. sources names where each
  // line comes from ("FILE:LINE"); a line without one has the empty source.
  void Append(const std::string& text, const std::vector<std::string>& sources = {});
  // The source of the line at the head of the queue (empty: none).
  const std::string& HeadSource() const;

  // Lines left in the queue; a last line without "\n" counts.
  int PendingLines() const;
  // No line left and no wait running.
  bool Idle() const;

  // While paused, ticks take no line and a running wait stands still; nothing is dropped. The
  // time paused does not count as busy.
  void Pause(bool paused) {
    m_bPaused = paused;
    m_busySince.reset();
  }
  bool Paused() const { return m_bPaused; }

  // Drops the pending lines and ends a running wait; a line that is in the executor at this
  // moment finishes. Returns the number of lines dropped.
  int Clear();

  std::string m_strQueue;

 private:
  std::string::size_type HeadLineLength() const;
  void RemoveHeadLine(std::string::size_type lineLength);
  bool BusyTooLong();
  // Ends the head line and returns the pause until the next tick.
  int EndHeadLine(std::string::size_type lineLength, LineOutcome outcome);
  void TakeWaitLine(const std::string& line, std::string::size_type lineLength);
  void PollWaitUntil(const std::string& line, std::string::size_type lineLength);

  ITimer& m_timer;
  IClock& m_clock;
  // When the head line first found the page busy, since it last did not.
  std::optional<std::time_t> m_busySince;
  std::function<void(const std::string&)> m_writeLog;
  std::function<LineOutcome(std::string)> m_runQueuedCommand;
  std::function<LineOutcome(const std::string&)> m_findElement;
  std::function<void(LineOutcome, const std::string&)> m_lineEnded;
  std::function<std::string(std::string_view)> m_expand;
  // The sources of the lines, in their order; a queue set by hand may hold fewer.
  std::deque<std::string> m_sources;

  bool m_bPaused = false;
  int m_paceMs = kRetryPeriodMs;
  int m_timeoutSeconds = 0;
  int m_waitTicksLeft = 0;  // ticks of kWaitPeriodMs until the queue goes on
  int m_pollsLeft = 0;      // of the "wait until" line at the head
  // The head line is in the executor or the search; its length then.
  bool m_bRunning = false;
  std::string::size_type m_runningLength = 0;
};
