#pragma once

#include <optional>
#include <string>
#include <vector>

// One log line of a script run, as it reached this process.
struct SLogArrival {
  double ms;            // since the run was started
  std::string message;  // the line's text after its time stamp
};

// Runs binary with "--start-url startUrl --script scriptFile --exit-when-done --log-stdout" in
// dir, and collects the log lines it writes on standard output with the time each arrived, while
// the default main context keeps running (so a page this process serves keeps answering).
// nullopt when it cannot be started or does not end within timeoutMs.
std::optional<std::vector<SLogArrival>> RunScript(const std::string& binary, const std::string& dir,
                                                  const std::string& startUrl,
                                                  const std::string& scriptFile, int timeoutMs);
