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

// Why a file that ReadRegularFile did not read (kDirectory, kNotRegular, kFailed with its errno)
// was left unused, for a one-line message: "it is a directory", "it is not a regular file",
// "cannot be read: REASON".
std::string UnreadReason(EFileRead result);
