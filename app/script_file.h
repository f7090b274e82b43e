#pragma once

#include <string>

// Reads a file of command lines for the queue: UTF-8, lines ended by "\n" or "\r\n", the last
// line perhaps without an end. The lines come back each ended by "\n". False, with a one-line
// message naming the file (and the line, for invalid UTF-8), when it cannot be read or is not
// UTF-8; nothing is returned then.
bool ReadScriptFile(const std::string& path, std::string* lines, std::string* error);

// The same rules over text already read; name is used in the message.
bool ScriptLines(const std::string& name, const std::string& text, std::string* lines,
                 std::string* error);
