#pragma once

#include <functional>

// Iterates the default GLib main context until done() holds or timeoutMs have passed; true when
// done() holds. WebKit delivers its asynchronous replies on the default context, so a synchronous
// call is an asynchronous one followed by this wait.
bool WaitOnMainContext(const std::function<bool()>& done, int timeoutMs);
