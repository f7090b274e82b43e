#pragma once

#include <string>

// The directory part of an executable path, with its trailing '/': the path up to and including
// the last '/' found at a position above 0, or the empty text.
std::string ModuleDirOf(const std::string& exePath);

// The running executable's directory with its trailing '/', or the empty text.
std::string GetModuleDir();
