#pragma once

#include <string>

// Where commands write their log lines.
class ILog {
 public:
  virtual ~ILog() = default;

  virtual void WriteLog(std::string text) = 0;
};
