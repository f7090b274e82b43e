#pragma once

#include <string>
#include <vector>

// What the command line asks of velmora.
struct Options {
  std::string startUrl;    // empty: the build setting, else the built-in demo game
  std::string scriptFile;  // lines to queue once the start page has loaded
  std::string recordFile;  // the file that the recorder writes to, recording from the start
  bool exitWhenDone = false;
  bool help = false;
};

// Reads the arguments after the program name. On a bad option or a missing value, returns false
// with a one-line message in error.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

// The text that --help prints.
std::string UsageText();
