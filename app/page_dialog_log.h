#pragma once

#include <string>

#include "log/log.h"

// The log lines of the page's dialogs that are answered for the user. Within one command or
// queued line the first kLoggedDialogs are logged each and the rest only counted; as the command
// or line ends, one line says how many went unlogged. A page that loops on confirm() cannot
// flood the log and its file.
class CPageDialogLog {
 public:
  static constexpr int kLoggedDialogs = 100;

  explicit CPageDialogLog(ILog& log) : m_log(log) {}

  // A dialog was answered; message tells how.
  void Answered(std::string message);
  // A command or a queued line has ended: the next one starts a count of its own.
  void EndOfLine();

 private:
  ILog& m_log;
  int m_nAnswered = 0;
};
