#include "browser/main_loop_wait.h"

#include <glib.h>

bool WaitOnMainContext(const std::function<bool()>& done, int timeoutMs) {
  bool timedOut = false;
  GSource* timer = g_timeout_source_new(static_cast<guint>(timeoutMs < 0 ? 0 : timeoutMs));
  g_source_set_callback(
      timer,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  g_source_attach(timer, nullptr);
  while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  return done();
}
