#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GVariant GVariant;
typedef struct _JSCValue JSCValue;

// The isolated script world of the page bridge: its script, and the benchmark's floor beside it,
// run there, out of reach of the page's own scripts.
inline constexpr char kBridgeWorld[] = "velmora";

// What a script call gave back: its kind, and the value as a text (NULs included; a value
// other than a string converted as JavaScript's String() does).
struct ScriptValue {
  enum class Kind {
    kText,    // a string
    kNull,    // null
    kOther,   // another value
    kFailed,  // the script threw, or the call failed: no text
  };
  Kind kind = Kind::kFailed;
  std::string text;
};

// Calls body, the body of an async JavaScript function, in the script world named world (the
// page's own world for nullptr) of view with arguments (an a{sv} GVariant; a floating one is
// sunk), and waits on the default main context for its value. nullopt when it does not answer
// within timeoutMs; the call is cancelled then and its late answer dropped.
std::optional<ScriptValue> CallInWorld(WebKitWebView* view, const char* world,
                                       std::string_view body, GVariant* arguments, int timeoutMs);

// The value that a finished script call gave: takes value (nullptr for a failed call).
ScriptValue TakeScriptValue(JSCValue* value);
