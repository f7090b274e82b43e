#pragma once

#include <string>

// Writes text to a new file beside name and renames it over name, so that name holds either the
// old or the whole new text. The file is readable by its owner alone. False when it could not be
// written, or when name is neither a regular file nor a symbolic link (a fifo, a
// directory); name is then untouched.
bool ReplaceFile(const std::string& name, const std::string& text);
