#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "log/clock.h"
#include "log/log.h"
#include "log/log_pane.h"

// text with each control character (below 0x20, and 0x7F) written as a visible escape: \n, \r,
// \t, else \x and two hex digits (\x1b). A message so written is one record wherever it goes,
// and no escape sequence of a page reaches the terminal.
std::string VisibleControls(std::string_view text);

// The activity log: every call puts one timestamped line (its message's controls made visible) on
// top of the log pane and appends it to the day's log file in moduleDir ("log" + date + ".log").
// The file keeps the whole line, the pane its first kMaxPaneChars characters. The first line that
// the file does not take (a full disk, a fifo in its place) is followed in the pane by "Log file
// not written: REASON", once.
class CActivityLog : public ILog {
 public:
  static constexpr int kMaxPaneLines = 100;

  // moduleDir is the directory of the log files with its trailing separator, or empty for the
  // current directory.
  CActivityLog(IClock& clock, ILogPane& pane, std::string moduleDir);

  void WriteLog(std::string text) override;

  // Also writes each line, ended by "\n", to out as it is made (nullptr: nowhere else).
  void EchoTo(std::ostream* out) { m_echo = out; }
  // Put before the message of each echoed line (after its time) until changed; the file and the
  // pane keep the line as it is.
  void SetEchoPrefix(std::string_view prefix) { m_strEchoPrefix = VisibleControls(prefix); }
  // The message of the last line written, without its time, as it was written.
  const std::string& LastMessage() const { return m_strLastMessage; }

 private:
  void AppendToFile(const std::string& fileName, const std::string& line);
  void ShowFileFailure(const std::string& line, const std::string& reason);
  void PutOnTopOfPane(const std::string& line);

  IClock& m_clock;
  ILogPane& m_pane;
  std::string m_strModuleDir;
  std::ostream* m_echo = nullptr;
  std::string m_strEchoPrefix;
  std::string m_strLastMessage;
  bool m_bFileFailureShown = false;
};
