#include "tasks/queue_runner.h"

#include <algorithm>
#include <utility>

CQueueRunner::CQueueRunner(ITimer& timer, std::function<void(const std::string&)> writeLog,
                           std::function<bool(std::string)> runQueuedCommand)
    : m_timer(timer),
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
  if (m_runQueuedCommand(std::move(line))) RemoveHeadLine(lineLength);
  m_timer.Set(kRetryPeriodMs);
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
  m_strQueue.erase(0, std::min(lineLength + 1, m_strQueue.size()));
}
