#include "browser/main_loop_wait.h"

#include <glib.h>

bool WaitOnMainContext(const std::function<bool()>& done, int timeoutMs) {
  bool timedOut = false;
  guint timer = g_timeout_add(
      static_cast<guint>(timeoutMs),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut);
  while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(timer);
  return done();
}
