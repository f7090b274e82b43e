#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the command line asks of velmora.
struct Options {
  std::string startUrl;    // empty: the build setting, else the built-in demo game
  std::string scriptFile;  // lines to queue once the start page has loaded
  std::string recordFile;  // the file that the recorder writes to, recording from the start
  // The directory of the account's files; none: the default profile.
  std::optional<std::string> profileDir;
  bool exitWhenDone = false;
  bool stopOnError = false;  // end the run at the first line that ends without its action done
  bool logStdout = false;    // each log line also to standard output
  bool headless = false;     // on a private X server of its own
  // NAME=VALUE of --var, in their order.
  std::vector<std::pair<std::string, std::string>> variables;
  int repeat = 1;          // passes of the script; 0: until closed
  int everyMinutes = 0;    // between passes
  int paceMs = 100;        // the pause after each line of the script
  int timeoutSeconds = 0;  // how long an element not found is searched again; 0: not

  std::string screenshotOnError;  // the directory of the pictures of lines not done; empty: none
  std::string downloadDir;        // where the page's downloads are saved; empty: none is
  bool help = false;
};

// Reads the arguments after the program name. On a bad option, a missing or empty value, or a
// start address that is not absolute, returns false with a one-line message in error.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

// True when url is an absolute URI that the browser can load: a scheme and, for the schemes of
// the web, a host.
bool IsAbsoluteUri(const std::string& url);

// The text that --help prints.
std::string UsageText();
