#include "browser/glib_timer.h"

void CGlibTimer::Set(int periodMs) {
  Kill();
  m_source = g_timeout_add(static_cast<guint>(periodMs < 0 ? 0 : periodMs), &OnTick, this);
}

void CGlibTimer::Kill() {
  if (m_source != 0) g_source_remove(m_source);
  m_source = 0;
}

gboolean CGlibTimer::OnTick(gpointer self) {
  auto* timer = static_cast<CGlibTimer*>(self);
  guint source = timer->m_source;
  timer->m_onTick();
  // The handler may have killed or set the timer; only an untouched source keeps running.
  return timer->m_source == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}
