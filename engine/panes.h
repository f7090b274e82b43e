#pragma once

#include <string>

// The information pane and the log pane of the main window, read and replaced whole.
class IPanes {
 public:
  virtual ~IPanes() = default;
  virtual std::string InfoText() = 0;
  virtual void SetInfoText(const std::string& text) = 0;
  virtual std::string LogText() = 0;
  virtual void SetLogText(const std::string& text) = 0;
};

// Two strings, for tests.
class CMemoryPanes : public IPanes {
 public:
  std::string InfoText() override { return info; }
  void SetInfoText(const std::string& text) override { info = text; }
  std::string LogText() override { return log; }
  void SetLogText(const std::string& text) override { log = text; }

  std::string info;
  std::string log;
};
