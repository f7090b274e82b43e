#pragma once

#include <webkit2/webkit2.h>

#include <functional>

// Keeps the cookie file current while the tool runs, so that a login outlives a process that
// dies before it closes: whenever the view's cookies change, save is called, at most once a
// second. save returns false when it cannot run now; it is then tried again a second later.
class CCookieSaver {
 public:
  static constexpr int kMinPeriodMs = 1000;

  CCookieSaver(WebKitCookieManager* manager, std::function<bool()> save);
  ~CCookieSaver();
  CCookieSaver(const CCookieSaver&) = delete;
  CCookieSaver& operator=(const CCookieSaver&) = delete;

 private:
  static void OnChanged(WebKitCookieManager* manager, gpointer self);
  static gboolean OnDue(gpointer self);
  void ScheduleIn(int delayMs);

  WebKitCookieManager* m_manager;
  std::function<bool()> m_save;
  guint m_source = 0;
  gint64 m_lastSaveUs = 0;
};
