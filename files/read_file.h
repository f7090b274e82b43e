#pragma once

#include <cstddef>
#include <string>

// How ReadRegularFile ended.
enum class EFileRead {
  kRead,        // text holds the file's first bytes, up to the limit
  kMissing,     // there is no such file
  kDirectory,   // a directory stands there
  kNotRegular,  // a fifo, a device or a socket stands there, and is left unread
  kFailed,      // it could not be opened or read; errno tells why
};

// Reads at most limit bytes of the file name into text. The file is opened without blocking, so
// that a fifo put in its place cannot stall the caller until someone writes to it.
EFileRead ReadRegularFile(const std::string& name, size_t limit, std::string* text);

// Reads the whole of a file of the profile, which holds at most limit bytes: kRead, or kMissing
// with an empty text. A symbolic link in its place is not followed. Any other result, for a file
// that is left unused, comes with a one-line reason in problem: "it is a directory", "it is not a
// regular file", as kNotRegular "it is a symbolic link", "cannot be read: REASON", or, as
// kFailed, "it is larger than LIMIT bytes".
EFileRead ReadProfileFile(const std::string& name, size_t limit, std::string* text,
                          std::string* problem);
