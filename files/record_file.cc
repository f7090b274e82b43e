#include "files/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/whole_record.h"

CRecordFile::~CRecordFile() { Close(); }

CRecordFile::CRecordFile(CRecordFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

CRecordFile& CRecordFile::operator=(CRecordFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = std::exchange(other.m_fd, -1);
    m_path = std::move(other.m_path);
  }
  return *this;
}

bool CRecordFile::Open(const std::string& path, std::string* error) {
  Close();
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write the record file " + path + ": " + std::strerror(errno);
    return false;
  }
  m_fd = fd;
  m_path = path;
  return true;
}

void CRecordFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool CRecordFile::Append(const std::string& line) {
  return m_fd >= 0 && AppendWholeRecord(m_fd, line + "\n") && ::fdatasync(m_fd) == 0;
}
