#include "log/activity_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/whole_record.h"

namespace {

// The time formatted with pattern, or the empty text when there is no time or formatting fails.
std::string FormatTime(const std::optional<std::tm>& time, const char* pattern) {
  if (!time) return {};
  char buffer[128];
  std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &*time);
  return std::string(buffer, length);
}

// The first line break at or after from, with its length: the log's own "\r\n", or the "\n" that
// the pane inserts for Enter. npos when there is none.
std::string::size_type FindLineBreak(const std::string& text, std::string::size_type from,
                                     std::string::size_type* length) {
  for (auto lf = text.find('\n', from); lf != std::string::npos; lf = text.find('\n', lf + 1)) {
    const bool crlf = lf > 0 && text[lf - 1] == '\r';
    if (crlf && lf - 1 < from) continue;  // its "\r" lies before the search began
    *length = crlf ? 2 : 1;
    return crlf ? lf - 1 : lf;
  }
  return std::string::npos;
}

// Cuts text just before its maxLines-th line break. The first search starts at byte 2, each later
// one just past the previous break. Both breaks are ASCII, so a byte search never lands inside a
// UTF-8 character.
std::string LimitLines(std::string text, int maxLines) {
  int breaks = 0;
  std::string::size_type length = 0;
  for (auto found = FindLineBreak(text, 2, &length); found != std::string::npos;
       found = FindLineBreak(text, found + length, &length)) {
    if (++breaks == maxLines) {
      text.erase(found);
      break;
    }
  }
  return text;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string ControlEscape(char c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  constexpr char kHexDigits[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  return {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

}  // namespace

std::string VisibleControls(std::string_view text) {
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    if (IsControl(c))
      visible += ControlEscape(c);
    else
      visible += c;
  }
  return visible;
}

CActivityLog::CActivityLog(IClock& clock, ILogPane& pane, std::string moduleDir)
    : m_clock(clock), m_pane(pane), m_strModuleDir(std::move(moduleDir)) {}

void CActivityLog::WriteLog(std::string text) {
  text = VisibleControls(text);
  // One reading for both pieces, so a line stamped 23:59:59 lands in the file of that day.
  const std::optional<std::tm> now = m_clock.LocalNow();
  const std::string fileName = m_strModuleDir + "log" + FormatTime(now, "%Y%m%d") + ".log";
  const std::string time = FormatTime(now, "%H:%M:%S") + "\t";
  const std::string line = time + text;
  AppendToFile(fileName, line);
  PutOnTopOfPane(line);
  if (m_echo != nullptr) *m_echo << time << m_strEchoPrefix << text << '\n' << std::flush;
  m_strLastMessage = std::move(text);
}

// The record goes to the end of the file on a descriptor opened for appending, so nothing already
// in the file is rewritten. The log holds typed values: a new file is its owner's alone.
void CActivityLog::AppendToFile(const std::string& fileName, const std::string& line) {
  std::string problem;
  const int fd = OpenForAppending(fileName, &problem);
  if (fd < 0) return ShowFileFailure(line, problem);
  if (!AppendWholeRecord(fd, line + "\n")) problem = std::strerror(errno);
  ::close(fd);
  if (!problem.empty()) ShowFileFailure(line, problem);
}

// The note takes the time of the line that was not written; it goes to the pane alone, since the
// file is what failed.
void CActivityLog::ShowFileFailure(const std::string& line, const std::string& reason) {
  if (m_bFileFailureShown) return;
  m_bFileFailureShown = true;
  PutOnTopOfPane(line.substr(0, line.find('\t') + 1) + "Log file not written: " + reason);
}

void CActivityLog::PutOnTopOfPane(const std::string& line) {
  std::string text(PaneText(line));
  m_pane.SetLogText(LimitLines(text + "\r\n" + m_pane.LogText(), kMaxPaneLines));
}
