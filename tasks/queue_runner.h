#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "log/clock.h"
#include "tasks/timer.h"

// Works off the pending-command queue, one line per tick of timer 0. A line that begins with
// "wait" pauses the queue for a second; any other line goes to the queued executor and leaves
// the queue only once the executor reports it done, otherwise it is tried again 100 ms later;
// a line that has found the page busy for kMaxBusySeconds in a row (by the clock) is dropped, so
// that a hung page cannot hold the queue for good.
class CQueueRunner {
 public:
  static constexpr int kQueueTimerId = 0;
  static constexpr int kWaitPeriodMs = 1000;
  static constexpr int kRetryPeriodMs = 100;
  static constexpr int kMaxBusySeconds = 120;

  // writeLog receives the runner's own log lines ("wait", a dropped line's message);
  // runQueuedCommand receives one line and returns true when it is done, false when it should be
  // tried again later.
  CQueueRunner(ITimer& timer, IClock& clock, std::function<void(const std::string&)> writeLog,
               std::function<bool(std::string)> runQueuedCommand);

  // Handles one tick of the timer with this identifier; other identifiers are ignored.
  void OnTimer(int id);

  // Appends text (lines ended by "\n") to the queue. A last line that still lacks its "\n" is
  // ended first, so that it is not joined to the first appended line.
  void Append(const std::string& text);

  // Lines left in the queue; a last line without "\n" counts.
  int PendingLines() const;

  std::string m_strQueue;

 private:
  std::string::size_type HeadLineLength() const;
  void RemoveHeadLine(std::string::size_type lineLength);
  bool BusyTooLong();

  ITimer& m_timer;
  IClock& m_clock;
  // When the head line first found the page busy, since it last did not.
  std::optional<std::time_t> m_busySince;
  std::function<void(const std::string&)> m_writeLog;
  std::function<bool(std::string)> m_runQueuedCommand;
};
