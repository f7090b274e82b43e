/*
 * Runs a script function in a chosen world of the view and blocks for its result, which is copied
 * out of the JSCValue into a plain ScriptValue.
 */
#include "browser/world_call.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "browser/main_loop_wait.h"

namespace {

constexpr char kSourceUri[] = "velmora:bridge.js";

}  // namespace

ScriptValue TakeScriptValue(JSCValue* value) {
  ScriptValue taken;
  if (value == nullptr) return taken;
  // The kind is kept apart because the text alone is ambiguous: null and the string "null" both
  // convert to "null".
  taken.kind = jsc_value_is_string(value) ? ScriptValue::Kind::kText
               : jsc_value_is_null(value) ? ScriptValue::Kind::kNull
                                          : ScriptValue::Kind::kOther;
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // GBytes may give a null pointer for zero bytes; the text then stays empty.
  if (text != nullptr) taken.text.assign(text, size);
  g_bytes_unref(bytes);
  g_object_unref(value);
  return taken;
}

std::optional<ScriptValue> CallInWorld(WebKitWebView* view, const char* world,
                                       std::string_view body, GVariant* arguments, int timeoutMs) {
  // Shared with the reply callback, which may outlive this call after a timeout.
  const auto value = std::make_shared<ScriptValue>();
  const bool answered = CallAndWait(
      [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        webkit_web_view_call_async_javascript_function(
            view, body.data(), static_cast<gssize>(body.size()), arguments, world, kSourceUri,
            cancellable, callback, data);
      },
      [value](GObject* source, GAsyncResult* result) {
        *value = TakeScriptValue(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, nullptr));
      },
      timeoutMs);
  // A script that throws has still answered: it yields a value of kind kFailed, not nullopt.
  if (!answered) return std::nullopt;
  return std::move(*value);
}
