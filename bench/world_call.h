#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GVariant GVariant;

// Runs body, the body of an async JavaScript function, in the page bridge's isolated script world
// of view with arguments (an a{sv} GVariant, which the call sinks and releases), and waits on the
// default main context for the text it returns. nullopt when the call fails, returns no text or
// does not answer within timeoutMs.
std::optional<std::string> CallInBridgeWorld(WebKitWebView* view, std::string_view body,
                                             GVariant* arguments, int timeoutMs);
