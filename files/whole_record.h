#pragma once

#include <string>

// Writes all of record at the end of the file open for appending on fd: nothing already in the
// file is rewritten. A write that stops short (a full disk, a file size limit) cuts the file back
// to where the record began, so that no part of a record is left for the next one to join. False
// when the record was not written whole.
bool AppendWholeRecord(int fd, const std::string& record);
