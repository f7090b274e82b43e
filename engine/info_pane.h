#pragma once

#include <string>

#include "log/log_pane.h"

// The information pane of the main window, where commands and the inspector show what they read.
class IInfoPane {
 public:
  virtual ~IInfoPane() = default;
  virtual void SetInfoText(const std::string& text) = 0;
};
