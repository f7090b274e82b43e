#include "browser/glib_timer.h"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

CGlibTimer::CGlibTimer(std::function<void()> onTick) : m_onTick(std::move(onTick)) {
  m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (m_timerFd < 0) return;
  m_timerFdSource = g_unix_fd_add(m_timerFd, G_IO_IN, &OnTimerFdReady, this);
}

CGlibTimer::~CGlibTimer() {
  Kill();
  if (m_timerFdSource != 0) g_source_remove(m_timerFdSource);
  if (m_timerFd >= 0) close(m_timerFd);
}

void CGlibTimer::Set(int periodMs) {
  Kill();
  if (periodMs < 0) periodMs = 0;
  if (m_timerFd >= 0) return ArmTimerFd(periodMs);
  m_timeoutSource = g_timeout_add(static_cast<guint>(periodMs), &OnTimeout, this);
}

void CGlibTimer::Kill() {
  if (m_timerFd >= 0) {
    const itimerspec stopped{};
    timerfd_settime(m_timerFd, 0, &stopped, nullptr);
  }
  if (m_timeoutSource != 0) g_source_remove(m_timeoutSource);
  m_timeoutSource = 0;
}

// A timerfd takes a zero time as disarming it, so a period of 0 ticks every nanosecond, that is
// at every turn of the loop, as a GLib timeout of 0 does.
void CGlibTimer::ArmTimerFd(int periodMs) {
  const int64_t ns = periodMs > 0 ? int64_t{periodMs} * 1000000 : 1;
  const timespec period{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  const itimerspec ticks{period, period};
  timerfd_settime(m_timerFd, 0, &ticks, nullptr);
}

// Ticks that came while the loop was held by other work make one tick, as a GLib timeout's do.
gboolean CGlibTimer::OnTimerFdReady(gint fd, GIOCondition, gpointer self) {
  uint64_t expirations = 0;
  // Nothing to read: the timer was set again or killed after the loop saw it ready.
  if (read(fd, &expirations, sizeof expirations) == sizeof expirations)
    static_cast<CGlibTimer*>(self)->m_onTick();
  return G_SOURCE_CONTINUE;
}

gboolean CGlibTimer::OnTimeout(gpointer self) {
  auto* timer = static_cast<CGlibTimer*>(self);
  const guint source = timer->m_timeoutSource;
  timer->m_onTick();
  // The handler may have killed or set the timer; only an untouched source keeps running.
  return timer->m_timeoutSource == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}
