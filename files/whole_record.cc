#include "files/whole_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int OpenForAppending(const std::string& name, std::string* problem) {
  // A symbolic link in the file's place would lead the records into a file of its maker's
  // choosing: it is not followed.
  const int fd = ::open(name.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // A fifo that nobody reads refuses a writer that does not wait.
    *problem = errno == ENXIO   ? "it is not a regular file"
               : errno == ELOOP ? "it is a symbolic link"
                                : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *problem = "it is not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

bool AppendWholeRecord(int fd, const std::string& record) {
  struct stat before {};
  if (::fstat(fd, &before) != 0) return false;
  std::string::size_type done = 0;
  while (done < record.size()) {
    const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int failure = n < 0 ? errno : ENOSPC;
      if (done > 0) (void)::ftruncate(fd, before.st_size);
      errno = failure;
      return false;
    }
    done += static_cast<std::string::size_type>(n);
  }
  return true;
}
