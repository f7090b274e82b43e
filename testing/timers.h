#pragma once

#include <string>
#include <vector>

#include "tasks/timer.h"

// Records every call as "set PERIOD" or "kill".
class CRecordingTimer : public ITimer {
 public:
  void Set(int periodMs) override { events.push_back("set " + std::to_string(periodMs)); }
  void Kill() override { events.push_back("kill"); }
  std::vector<std::string> events;
};

// Does nothing: the test ticks its runner itself.
class CIdleTimer : public ITimer {
 public:
  void Set(int) override {}
  void Kill() override {}
};
