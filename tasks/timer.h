#pragma once

// Timer 0 of the main window: setting it again restarts it with the new period.
class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void Set(int periodMs) = 0;
  virtual void Kill() = 0;
};
