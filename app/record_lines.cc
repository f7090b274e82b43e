/*
 * Appends recorded lines to one file and passes each to the listener once written; a failed append
 * closes the file, which is the state that IsRecording reads.
 */
#include "app/record_lines.h"

CRecordLines::CRecordLines(CActivityLog& log, std::string defaultPath,
                           std::function<void(const std::string&)> lineWritten)
    : m_log(log), m_lineWritten(std::move(lineWritten)), m_path(std::move(defaultPath)) {}

void CRecordLines::RecordFromStart(CRecordFile file) {
  // Taken before file is moved from; later calls of Open use this path again.
  m_path = file.Path();
  m_file = std::move(file);
}

bool CRecordLines::Open() {
  std::string error;
  if (m_file.Open(m_path, &error)) return true;
  m_log.WriteLog("Cannot record: " + error);
  return false;
}

void CRecordLines::Stop() {
  m_file.Close();
  m_log.WriteLog("Recording stopped");
}

bool CRecordLines::Write(const std::vector<std::string>& lines,
                         const std::vector<std::string>& notRecorded) {
  for (const std::string& reason : notRecorded) m_log.WriteLog("Action not recorded: " + reason);
  for (const std::string& line : lines) {
    // A closed file is no failure here: false means that an append has just ended the recording,
    // and the caller then does its own ending.
    if (!IsRecording()) return true;
    switch (m_file.Append(line)) {
      case ERecordAppend::kWritten:
        break;
      // If the second of three lines fails, the listener has heard of the first only, and the
      // third is not tried.
      case ERecordAppend::kFailed:
        m_log.WriteLog("Cannot write the record file " + m_path);
        Stop();
        return false;
      case ERecordAppend::kRemoved:
        m_file.Close();
        m_log.WriteLog("Record file removed: recording stopped");
        return false;
    }
    m_lineWritten(line);
  }
  return true;
}
