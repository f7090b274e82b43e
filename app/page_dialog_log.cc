/*
 * One counter decides both which dialogs are logged and how many are summed up.
 */
#include "app/page_dialog_log.h"

void CPageDialogLog::Answered(std::string message) {
  if (++m_nAnswered <= kLoggedDialogs) m_log.WriteLog(std::move(message));
}

void CPageDialogLog::EndOfLine() {
  if (m_nAnswered > kLoggedDialogs)
    m_log.WriteLog("Page dialogs answered without a log line: " +
                   std::to_string(m_nAnswered - kLoggedDialogs));
  // Reset even when no summary was due, so that short lines never add up.
  m_nAnswered = 0;
}
