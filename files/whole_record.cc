#include "files/whole_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool AppendWholeRecord(int fd, const std::string& record) {
  struct stat before {};
  if (::fstat(fd, &before) != 0) return false;
  std::string::size_type done = 0;
  while (done < record.size()) {
    const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (done > 0) (void)::ftruncate(fd, before.st_size);
      return false;
    }
    done += static_cast<std::string::size_type>(n);
  }
  return true;
}
