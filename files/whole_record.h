#pragma once

#include <string>

// Opens name for appending whole records, creating it with mode 0600, without blocking: a fifo
// or a device in its place is not written to (nor waited on for a reader), and a symbolic link is
// not followed. The descriptor, or -1 with a one-line reason in problem ("it is not a regular
// file", "it is a symbolic link", or the system's reason).
int OpenForAppending(const std::string& name, std::string* problem);

// Writes all of record at the end of the file open for appending on fd: nothing already in the
// file is rewritten. A write that stops short (a full disk, a file size limit) cuts the file back
// to where the record began, so that no part of a record is left for the next one to join. False
// when the record was not written whole; errno then tells why.
bool AppendWholeRecord(int fd, const std::string& record);
