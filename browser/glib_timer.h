#pragma once

#include <glib.h>

#include <functional>

#include "tasks/timer.h"

// Timer 0 as a GLib timeout on the default main context: setting it again restarts it with the
// new period, killing it stops it, and every tick calls the handler.
class CGlibTimer : public ITimer {
 public:
  explicit CGlibTimer(std::function<void()> onTick) : m_onTick(std::move(onTick)) {}
  ~CGlibTimer() override { Kill(); }
  CGlibTimer(const CGlibTimer&) = delete;
  CGlibTimer& operator=(const CGlibTimer&) = delete;

  void Set(int periodMs) override;
  void Kill() override;

 private:
  static gboolean OnTick(gpointer self);

  std::function<void()> m_onTick;
  guint m_source = 0;
};
