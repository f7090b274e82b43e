#include "files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Appends at most limit bytes of fd to text; false on a read error.
bool ReadUpTo(int fd, size_t limit, std::string* text) {
  char buffer[65536];
  while (text->size() < limit) {
    const size_t wanted = std::min(sizeof buffer, limit - text->size());
    ssize_t n = read(fd, buffer, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  return true;
}

EFileRead ReadOpenFile(int fd, size_t limit, std::string* text) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return EFileRead::kFailed;
  if (S_ISDIR(st.st_mode)) return EFileRead::kDirectory;
  if (!S_ISREG(st.st_mode)) return EFileRead::kNotRegular;
  return ReadUpTo(fd, limit, text) ? EFileRead::kRead : EFileRead::kFailed;
}

// Opens name with the extra open flags and reads it as ReadRegularFile does.
EFileRead ReadOpenedWith(const std::string& name, int flags, size_t limit, std::string* text) {
  text->clear();
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
  if (fd < 0) return errno == ENOENT ? EFileRead::kMissing : EFileRead::kFailed;
  const EFileRead result = ReadOpenFile(fd, limit, text);
  const int error = errno;  // close() must not hide why the read failed
  close(fd);
  errno = error;
  return result;
}

}  // namespace

EFileRead ReadRegularFile(const std::string& name, size_t limit, std::string* text) {
  return ReadOpenedWith(name, 0, limit, text);
}

EFileRead ReadProfileFile(const std::string& name, size_t limit, std::string* text,
                          std::string* problem) {
  // One byte more than the limit shows a file that is larger. A symbolic link put in the file's
  // place is not followed: it could lead the profile's reads to another user's file.
  const EFileRead result = ReadOpenedWith(name, O_NOFOLLOW, limit + 1, text);
  if (result == EFileRead::kFailed && errno == ELOOP) {
    *problem = "it is a symbolic link";
    return EFileRead::kNotRegular;
  }
  switch (result) {
    case EFileRead::kRead:
      if (text->size() <= limit) return result;
      *problem = "it is larger than " + std::to_string(limit) + " bytes";
      text->clear();
      return EFileRead::kFailed;
    case EFileRead::kMissing:
      return result;
    case EFileRead::kDirectory:
      *problem = "it is a directory";
      return result;
    case EFileRead::kNotRegular:
      *problem = "it is not a regular file";
      return result;
    case EFileRead::kFailed:
      break;
  }
  *problem = std::string("cannot be read: ") + std::strerror(errno);
  return result;
}
