/*
 * Turns WebKit's asynchronous script call into a blocking one: the main context runs until
 * OnFinished marks the shared SCall finished or the time is up, and the text left there is
 * returned.
 */
#include "bench/world_call.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "browser/main_loop_wait.h"

namespace {

// The isolated world of CPageBridge: the floor runs where the bridge runs.
constexpr char kBridgeWorld[] = "velmora";

struct SCall {
  bool finished = false;
  std::optional<std::string> text;
};

void OnFinished(GObject* source, GAsyncResult* result, gpointer data) {
  // Owns the heap-allocated shared_ptr passed as data, so this share of the state is released on
  // return.
  const std::unique_ptr<std::shared_ptr<SCall>> call(static_cast<std::shared_ptr<SCall>*>(data));
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, nullptr);
  // A failed call gives null; like a non-string result, it leaves text unset but still ends the
  // wait.
  if (value != nullptr && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    (*call)->text = text;
    g_free(text);
  }
  if (value != nullptr) g_object_unref(value);
  (*call)->finished = true;
}

}  // namespace

std::optional<std::string> CallInBridgeWorld(WebKitWebView* view, std::string_view body,
                                             GVariant* arguments, int timeoutMs) {
  // The state belongs to the call, so that a late answer after a time-out finds it.
  auto call = std::make_shared<SCall>();
  GCancellable* cancellable = g_cancellable_new();
  // The length goes along because a string_view need not end in a NUL.
  webkit_web_view_call_async_javascript_function(
      view, body.data(), static_cast<gssize>(body.size()), arguments, kBridgeWorld,
      "velmora:bench.js", cancellable, OnFinished, new std::shared_ptr<SCall>(call));
  const bool finished = WaitOnMainContext([&] { return call->finished; }, timeoutMs);
  if (!finished) g_cancellable_cancel(cancellable);
  g_object_unref(cancellable);
  // A script failure and a time-out both come out as nullopt.
  return finished ? call->text : std::nullopt;
}
