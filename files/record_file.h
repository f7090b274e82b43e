#pragma once

#include <string>

// How an Append ended.
enum class ERecordAppend {
  kWritten,  // the line is on disk
  kFailed,   // it could not be written (a full disk, a file size limit); the file is as it was
  kRemoved,  // the file has no name left (its directory was removed): nothing was written
};

// The file that the recorder writes its lines to: opened for appending (created with mode 0600,
// and an existing file of the user made so, since typed values may be secrets), one whole line
// per Append, each on disk when Append returns.
class CRecordFile {
 public:
  CRecordFile() = default;
  ~CRecordFile();
  CRecordFile(CRecordFile&& other) noexcept;
  CRecordFile& operator=(CRecordFile&& other) noexcept;
  CRecordFile(const CRecordFile&) = delete;
  CRecordFile& operator=(const CRecordFile&) = delete;

  // Opens path (closing the file open before). False, with a one-line message naming the file,
  // when it cannot be opened for writing, is not a regular file (a fifo is never waited on) or
  // belongs to another user.
  bool Open(const std::string& path, std::string* error);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  const std::string& Path() const { return m_path; }

  // Whether the file holds any line now (also when it cannot be told).
  bool HoldsLines() const;

  // Writes line and its "\n".
  ERecordAppend Append(const std::string& line);

 private:
  int m_fd = -1;
  std::string m_path;
};
