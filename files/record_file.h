#pragma once

#include <string>

// The file that the recorder writes its lines to: opened for appending (created with mode 0600,
// since typed values may be secrets), one whole line per Append, each on disk when Append
// returns.
class CRecordFile {
 public:
  CRecordFile() = default;
  ~CRecordFile();
  CRecordFile(CRecordFile&& other) noexcept;
  CRecordFile& operator=(CRecordFile&& other) noexcept;
  CRecordFile(const CRecordFile&) = delete;
  CRecordFile& operator=(const CRecordFile&) = delete;

  // Opens path (closing the file open before). False, with a one-line message naming the file,
  // when it cannot be opened for writing.
  bool Open(const std::string& path, std::string* error);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  const std::string& Path() const { return m_path; }

  // Writes line and its "\n"; false, with the file left as it was, when that fails.
  bool Append(const std::string& line);

 private:
  int m_fd = -1;
  std::string m_path;
};
