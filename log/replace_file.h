#pragma once

#include <string>

// Replaces the file name with text whole: the text goes into a new file beside name (created
// readable and writable by its owner alone) that is then renamed over name, so that name holds
// either its old content or all of text. False, with name untouched and no file left behind,
// when any step fails.
bool ReplaceFile(const std::string& name, const std::string& text);
