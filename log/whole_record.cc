/*
 * One write() per record, retried only when a signal interrupts it before any byte is written.
 */
#include "log/whole_record.h"

#include <unistd.h>

#include <cerrno>

bool AppendWholeRecord(int fd, const std::string& record) {
  const off_t end = ::lseek(fd, 0, SEEK_END);
  ssize_t written = -1;
  do {
    written = ::write(fd, record.data(), record.size());
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<ssize_t>(record.size())) return true;
  // end is -1 where fd cannot seek, and then nothing is cut.
  if (written > 0 && end >= 0) {
    while (::ftruncate(fd, end) < 0 && errno == EINTR) {
    }
  }
  return false;
}
