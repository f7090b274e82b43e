/*
 * Makes asynchronous calls look synchronous by running the default main context inside the caller.
 * Other handlers on that context can therefore run before a wait returns. CallAndWait and the
 * callback share a PendingCall, whose finished flag ends the wait.
 */
#include "browser/main_loop_wait.h"

#include <glib.h>

#include <memory>
#include <utility>

bool WaitOnMainContext(const std::function<bool()>& done, int timeoutMs) {
  bool timedOut = false;
  // A negative timeout becomes 0; cast to guint, -1 would wait about 49 days.
  GSource* timer = g_timeout_source_new(static_cast<guint>(timeoutMs < 0 ? 0 : timeoutMs));
  g_source_set_callback(
      timer,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  // The timer also wakes the blocking iteration below when nothing else happens.
  g_source_attach(timer, nullptr);
  while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
  // Destroyed before returning, as its callback writes to this frame's timedOut.
  g_source_destroy(timer);
  g_source_unref(timer);
  return done();
}

namespace {

// One asynchronous call: owned by its callback, shared with the frame that waits for it.
struct PendingCall {
  AsyncFinish finish;
  bool finished = false;
};
using PendingCallPtr = std::shared_ptr<PendingCall>;

void OnAsyncCallFinished(GObject* source, GAsyncResult* result, gpointer data) {
  // Frees the callback's own reference on return, even after the waiting frame has gone.
  const std::unique_ptr<PendingCallPtr> call(static_cast<PendingCallPtr*>(data));
  (*call)->finish(source, result);
  (*call)->finished = true;
}

}  // namespace

bool CallAndWait(const AsyncStart& start, AsyncFinish finish, int timeoutMs) {
  auto call = std::make_shared<PendingCall>();
  call->finish = std::move(finish);
  GCancellable* cancellable = g_cancellable_new();
  start(cancellable, OnAsyncCallFinished, new PendingCallPtr(call));
  const bool finished = WaitOnMainContext([&] { return call->finished; }, timeoutMs);
  if (!finished) g_cancellable_cancel(cancellable);
  g_object_unref(cancellable);
  return finished;
}
