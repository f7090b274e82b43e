#pragma once

#include <string>

// Appends record to the file open for appending on fd with one write(): it lands at the end in one
// piece, and nothing already in the file is rewritten. A write that stops part way (a full disk,
// a file size limit) is cut back off the file, so that the records before it stay whole. False
// when the record was not written whole.
bool AppendWholeRecord(int fd, const std::string& record);
