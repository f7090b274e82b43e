#pragma once

#include <string>
#include <vector>

#include "log/log.h"

// A log that keeps its lines, unstamped, in memory.
class CMemoryLog : public ILog {
 public:
  void WriteLog(std::string text) override { lines.push_back(std::move(text)); }

  std::vector<std::string> lines;
};
