#pragma once

#include <string>

#include "engine/info_pane.h"
#include "log/log_pane.h"

// The information pane and the log pane as two strings.
class CMemoryPanes : public IInfoPane, public ILogPane {
 public:
  void SetInfoText(const std::string& text) override { info = text; }
  std::string LogText() override { return log; }
  void SetLogText(const std::string& text) override { log = text; }

  std::string info;
  std::string log;
};
