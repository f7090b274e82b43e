#include "log/activity_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "log/whole_record.h"

namespace {

// The time formatted with pattern, or the empty text when there is no time or formatting fails.
std::string FormatTime(const std::optional<std::tm>& time, const char* pattern) {
  if (!time) return {};
  char buffer[128];
  std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &*time);
  return std::string(buffer, length);
}

// Cuts text just before its kMaxPaneLines-th "\r\n". The first search starts at byte 2, each
// later one just past the previous break. "\r\n" is ASCII, so a byte search never lands inside a
// UTF-8 character.
std::string LimitLines(std::string text, int maxLines) {
  int breaks = 0;
  for (auto found = text.find("\r\n", 2); found != std::string::npos;
       found = text.find("\r\n", found + 2)) {
    if (++breaks == maxLines) {
      text.erase(found);
      break;
    }
  }
  return text;
}

}  // namespace

CActivityLog::CActivityLog(IClock& clock, IPanes& panes, std::string moduleDir)
    : m_clock(clock), m_panes(panes), m_strModuleDir(std::move(moduleDir)) {}

void CActivityLog::WriteLog(std::string text) {
  // One reading for both pieces, so a line stamped 23:59:59 lands in the file of that day.
  const std::optional<std::tm> now = m_clock.LocalNow();
  const std::string fileName = m_strModuleDir + "log" + FormatTime(now, "%Y%m%d") + ".log";
  const std::string line = FormatTime(now, "%H:%M:%S") + "\t" + text;
  AppendToFile(fileName, line);
  PutOnTopOfPane(line);
}

void CActivityLog::AppendToFile(const std::string& fileName, const std::string& line) {
  int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  AppendWholeRecord(fd, line + "\n");
  ::close(fd);
}

void CActivityLog::PutOnTopOfPane(const std::string& line) {
  m_panes.SetLogText(LimitLines(line + "\r\n" + m_panes.LogText(), kMaxPaneLines));
}
