#include "tasks/queue_runner.h"

#include <algorithm>
#include <utility>

namespace {

// A clock reading in seconds, or nullopt when there is none.
std::optional<std::time_t> SecondsOf(std::optional<std::tm> local) {
  if (!local) return std::nullopt;
  const std::time_t seconds = std::mktime(&*local);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return seconds;
}

}  // namespace

CQueueRunner::CQueueRunner(ITimer& timer, IClock& clock,
                           std::function<void(const std::string&)> writeLog,
                           std::function<bool(std::string)> runQueuedCommand)
    : m_timer(timer),
      m_clock(clock),
      m_writeLog(std::move(writeLog)),
      m_runQueuedCommand(std::move(runQueuedCommand)) {}

void CQueueRunner::OnTimer(int id) {
  if (id != kQueueTimerId || m_strQueue.empty()) return;

  const std::string::size_type lineLength = HeadLineLength();
  std::string line = m_strQueue.substr(0, lineLength);
  // Stopped while the line runs, so that no tick arrives before it is done.
  m_timer.Kill();
  if (line.starts_with("wait")) {
    m_writeLog("wait");
    RemoveHeadLine(lineLength);
    m_timer.Set(kWaitPeriodMs);
    return;
  }
  if (m_runQueuedCommand(std::move(line))) {
    RemoveHeadLine(lineLength);
  } else if (BusyTooLong()) {
    m_writeLog("Explorer is busy for " + std::to_string(kMaxBusySeconds) + " s: line dropped");
    RemoveHeadLine(lineLength);
  }
  m_timer.Set(kRetryPeriodMs);
}

// Notes a busy answer to the head line; true once the answers have come for kMaxBusySeconds. A
// clock that went back starts the count again.
bool CQueueRunner::BusyTooLong() {
  const std::optional<std::time_t> now = SecondsOf(m_clock.LocalNow());
  if (!now) return false;
  if (!m_busySince || *now < *m_busySince) {
    m_busySince = now;
    return false;
  }
  return *now - *m_busySince >= kMaxBusySeconds;
}

void CQueueRunner::Append(const std::string& text) {
  if (!m_strQueue.empty() && m_strQueue.back() != '\n') m_strQueue += '\n';
  m_strQueue += text;
}

int CQueueRunner::PendingLines() const {
  const auto ended = std::count(m_strQueue.begin(), m_strQueue.end(), '\n');
  const bool openLastLine = !m_strQueue.empty() && m_strQueue.back() != '\n';
  return static_cast<int>(ended) + (openLastLine ? 1 : 0);
}

// The head line runs up to the first "\n"; a "\n" at the very start does not end a line, so a
// queue that begins with one is taken whole.
std::string::size_type CQueueRunner::HeadLineLength() const {
  const std::string::size_type pos = m_strQueue.find('\n');
  return pos == std::string::npos || pos == 0 ? m_strQueue.size() : pos;
}

// Removes the head line and the "\n" after it: the queue keeps its last (length - lineLength - 1)
// bytes, measured now, since the queue may have changed while the line ran.
void CQueueRunner::RemoveHeadLine(std::string::size_type lineLength) {
  m_busySince.reset();
  m_strQueue.erase(0, std::min(lineLength + 1, m_strQueue.size()));
}
