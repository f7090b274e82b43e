#pragma once

#include <glib.h>

#include <functional>

#include "tasks/timer.h"

// Timer 0 on the default GLib main context: setting it again restarts it with the new period,
// killing it stops it, and every tick calls the handler.
//
// A GLib timeout wakes the loop at whole milliseconds, rounded up, so that a 100 ms period would
// tick 100 to 101 ms after it was set. The timer is a timerfd watched by the loop instead, which
// wakes it as the period ends, give or take the system's own wake-up latency; where no timerfd
// can be had it falls back on a GLib timeout.
class CGlibTimer : public ITimer {
 public:
  explicit CGlibTimer(std::function<void()> onTick);
  ~CGlibTimer() override;
  CGlibTimer(const CGlibTimer&) = delete;
  CGlibTimer& operator=(const CGlibTimer&) = delete;

  void Set(int periodMs) override;
  void Kill() override;

 private:
  static gboolean OnTimerFdReady(gint fd, GIOCondition condition, gpointer self);
  static gboolean OnTimeout(gpointer self);
  void ArmTimerFd(int periodMs);

  std::function<void()> m_onTick;
  int m_timerFd = -1;
  guint m_timerFdSource = 0;
  guint m_timeoutSource = 0;  // the fallback's
};
