#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/record_file.h"
#include "log/activity_log.h"

// The recorder's file and the lines that go into it. The file is the one given at start, else
// the default one, and stays the same for every recording of the run. A file that fails (a full
// disk) keeps the lines written before, and the recording ends.
class CRecordLines {
 public:
  // lineWritten hears of each line once it is in the file.
  CRecordLines(CActivityLog& log, std::string defaultPath,
               std::function<void(const std::string&)> lineWritten);

  // Records into file from the start of the run.
  void RecordFromStart(CRecordFile file);
  bool IsRecording() const { return m_file.IsOpen(); }
  // Whether the file holds lines of an earlier recording, which a replay runs first.
  bool HoldsLines() const { return m_file.HoldsLines(); }
  const std::string& Path() const { return m_path; }

  // Opens the file for a new recording; false, with the reason logged, when it cannot be opened.
  bool Open();
  // Ends the recording, with its log line.
  void Stop();
  // Ends the recording without a word, as the run ends.
  void Close() { m_file.Close(); }

  // Writes the recorded lines while recording, after "Action not recorded: REASON" for each of
  // the actions that gave no line. False when the file failed, which has ended the recording.
  bool Write(const std::vector<std::string>& lines, const std::vector<std::string>& notRecorded);

 private:
  CActivityLog& m_log;
  std::function<void(const std::string&)> m_lineWritten;
  std::string m_path;
  CRecordFile m_file;
};
