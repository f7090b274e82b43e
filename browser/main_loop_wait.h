#pragma once

#include <gio/gio.h>

#include <functional>

// Iterates the default GLib main context until done() holds or timeoutMs have passed; true when
// done() holds. WebKit delivers its asynchronous replies on the default context, so a synchronous
// call is an asynchronous one followed by this wait.
bool WaitOnMainContext(const std::function<bool()>& done, int timeoutMs);

// Starts one asynchronous GIO-style call and waits for its end, for at most timeoutMs: start
// receives the call's cancellable and the callback with its data to pass on; finish receives
// the call's source and result when it ends. finish is kept with the call, not with this frame:
// a call that ends after the wait gave up (it is cancelled then) still finds it, so what finish
// writes to must belong to the call as well. True when the call ended in time.
using AsyncStart = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;
using AsyncFinish = std::function<void(GObject* source, GAsyncResult* result)>;
bool CallAndWait(const AsyncStart& start, AsyncFinish finish, int timeoutMs);
