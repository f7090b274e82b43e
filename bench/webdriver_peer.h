#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/json_reader.h"

// The WebDriver peer (bench/webdriver/peer.js) as velmora_bench takes turns with it: a process
// started from a shell command, asked one JSON line at a time on its standard input and
// answering one on its standard output, while the default main context keeps running (so the
// pages this process serves keep answering the peer's browser). A peer that fails to answer, or
// answers with an error, is told on standard error and asked nothing more: the benchmark goes on
// without it.
class CWebDriverPeer {
 public:
  CWebDriverPeer() = default;
  ~CWebDriverPeer();
  CWebDriverPeer(const CWebDriverPeer&) = delete;
  CWebDriverPeer& operator=(const CWebDriverPeer&) = delete;

  // Starts the command with /bin/sh and waits until it tells its cases; false when it does not.
  bool Start(const std::string& command);
  // Whether the peer does the case and has not failed.
  bool Does(const std::string& caseName) const;
  // Loads the page of the address, until it has drawn.
  bool Load(const std::string& url);
  // The time in ms of the case's run number run, as the peer took it; a run not counted is left
  // out of the peer's medians.
  std::optional<double> Run(const std::string& caseName, int run, bool counted);
  // The peer's medians of the case's counted runs since the last End, as it wrote them into its
  // file: {"case", "size", "webdriver_ms", "webdriver_p10_ms", "webdriver_p90_ms", "runs"}.
  std::optional<JsonValue> End(const std::string& caseName, int size);

 private:
  std::optional<JsonValue> Ask(const std::string& question, int timeoutMs);
  std::optional<JsonValue> NextLine(int timeoutMs);
  void Fail(const std::string& why);

  pid_t m_pid = -1;
  unsigned m_childWatch = 0;
  bool m_bExited = false;
  int m_input = -1;   // the peer's standard input
  int m_output = -1;  // the peer's standard output
  std::string m_pending;
  std::vector<std::string> m_cases;
};
