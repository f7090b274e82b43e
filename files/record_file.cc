/*
 * Owns the descriptor of one append-only file and counts a line as written only after
 * AppendWholeRecord and fdatasync have both succeeded. m_fd is -1 while no file is held; Open sets
 * it only once the opening and the ownership check have passed, and Append, HoldsLines and Close
 * test it before use.
 */
#include "files/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/whole_record.h"

CRecordFile::~CRecordFile() { Close(); }

// The source is left with -1, so that its destructor does not close the descriptor now held here.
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

namespace {

// An existing file keeps its owner: one of another user is not written to, and one of the user
// is made readable by its owner alone. Empty when the file may take the lines.
std::string OwnershipProblem(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::strerror(errno);
  // The owner is checked before the mode: root could otherwise change the mode of another user's
  // file.
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

bool CRecordFile::Open(const std::string& path, std::string* error) {
  // A failed Open therefore leaves no file open, not the earlier one.
  Close();
  std::string problem;
  const int fd = OpenForAppending(path, &problem);
  if (fd >= 0) problem = OwnershipProblem(fd);
  if (!problem.empty()) {
    if (fd >= 0) ::close(fd);
    *error = "cannot write the record file " + path + ": " + problem;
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

bool CRecordFile::HoldsLines() const {
  struct stat st {};
  return m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size > 0;
}

ERecordAppend CRecordFile::Append(const std::string& line) {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return ERecordAppend::kFailed;
  // A write to a file without a name would succeed, but its data would vanish with the last
  // descriptor.
  if (st.st_nlink == 0) return ERecordAppend::kRemoved;
  return AppendWholeRecord(m_fd, line + "\n") && ::fdatasync(m_fd) == 0 ? ERecordAppend::kWritten
                                                                        : ERecordAppend::kFailed;
}
