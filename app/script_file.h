#pragma once

#include <string>
#include <vector>

// The lines of a script that go to the queue, and where each stands in its file.
struct ScriptText {
  std::string lines;             // each ended by "\n"
  std::vector<int> lineNumbers;  // 1-based, one for each line of lines
};

// Reads a file of command lines for the queue: UTF-8, lines ended by "\n" or "\r\n", the last
// line perhaps without an end. A byte-order mark at the start, blank lines and lines whose first
// non-blank character is '#' are skipped; the others come back each ended by "\n", with their
// numbers. False, with a one-line message naming the file (and the line, for invalid UTF-8), when
// it cannot be read or is not UTF-8; nothing is returned then.
bool ReadScriptFile(const std::string& path, ScriptText* script, std::string* error);

// The same rules over text already read; name is used in the message.
bool ScriptLines(const std::string& name, const std::string& text, ScriptText* script,
                 std::string* error);
