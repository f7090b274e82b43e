/*
 * Turns cookie-change signals into save calls through a single GLib timeout, whose id in m_source
 * is nonzero exactly while a save is pending.
 */
#include "browser/cookie_saver.h"

#include <algorithm>

CCookieSaver::CCookieSaver(WebKitCookieManager* manager, std::function<bool()> save)
    : m_manager(manager), m_save(std::move(save)) {
  g_signal_connect(m_manager, "changed", G_CALLBACK(OnChanged), this);
}

CCookieSaver::~CCookieSaver() {
  g_signal_handlers_disconnect_by_data(m_manager, this);
  // A timeout left behind would call OnDue with a destroyed object.
  if (m_source != 0) g_source_remove(m_source);
}

void CCookieSaver::OnChanged(WebKitCookieManager*, gpointer self) {
  auto* saver = static_cast<CCookieSaver*>(self);
  if (saver->m_source != 0) return;  // a save is already due; it reads the store as it is then
  const gint64 sinceLastMs = (g_get_monotonic_time() - saver->m_lastSaveUs) / 1000;
  // A change 300 ms after the last save waits 700 ms; from 1000 ms on the difference is clamped to
  // 0 and the save runs as soon as the main loop gets to it.
  saver->ScheduleIn(
      static_cast<int>(std::clamp<gint64>(kMinPeriodMs - sinceLastMs, 0, kMinPeriodMs)));
}

gboolean CCookieSaver::OnDue(gpointer self) {
  auto* saver = static_cast<CCookieSaver*>(self);
  saver->m_source = 0;
  if (saver->m_save()) {
    saver->m_lastSaveUs = g_get_monotonic_time();
  } else {
    saver->ScheduleIn(kMinPeriodMs);
  }
  return G_SOURCE_REMOVE;
}

void CCookieSaver::ScheduleIn(int delayMs) {
  m_source = g_timeout_add(static_cast<guint>(delayMs), &CCookieSaver::OnDue, this);
}
