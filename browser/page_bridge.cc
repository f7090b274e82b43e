#include "browser/page_bridge.h"

#include "browser/main_loop_wait.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "browser/json_reader.h"

// Defined by the source that velmora_embed generates from browser/bridge.js.
std::string_view EmbeddedBridgeScript(std::string_view path);

namespace {

constexpr char kWorldName[] = "velmora";
constexpr char kScriptUri[] = "velmora:bridge.js";

// What one call on the page has come to. It belongs to the call, not to the frame that waits for
// it: a reply that arrives after the wait gave up still finds it.
struct SCallState {
  bool finished = false;
  bool answered = false;  // the script returned its JSON text
  std::string answer;
};
using CallStatePtr = std::shared_ptr<SCallState>;

void OnCallFinished(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<CallStatePtr> state(static_cast<CallStatePtr*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value != nullptr && jsc_value_is_string(value)) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (text != nullptr) (*state)->answer.assign(text, size);
    (*state)->answered = true;
    g_bytes_unref(bytes);
  }
  if (value != nullptr) g_object_unref(value);
  g_clear_error(&error);
  (*state)->finished = true;
}

// Starts the bridge script with arguments (a sunk a{sv} GVariant).
CallStatePtr StartCall(WebKitWebView* view, GVariant* arguments, GCancellable* cancellable) {
  auto state = std::make_shared<SCallState>();
  const std::string_view script = EmbeddedBridgeScript("bridge.js");
  webkit_web_view_call_async_javascript_function(view, script.data(), script.size(), arguments,
                                                 kWorldName, kScriptUri, cancellable,
                                                 OnCallFinished, new CallStatePtr(state));
  return state;
}

// Runs of consecutive positions, "first" or "first+more", joined by ",": all positions of a
// large page travel as one short text.
std::string EncodePositions(const std::vector<int>& positions) {
  std::string runs;
  for (size_t first = 0; first < positions.size();) {
    size_t last = first;
    while (last + 1 < positions.size() && positions[last] != INT_MAX &&
           positions[last + 1] == positions[last] + 1) {
      ++last;
    }
    if (!runs.empty()) runs += ',';
    runs += std::to_string(positions[first]);
    if (last > first) runs += '+' + std::to_string(last - first);
    first = last + 1;
  }
  return runs;
}

std::string_view StatusOf(const JsonValue& answer) {
  const JsonValue* status = answer.Find("status");
  return status != nullptr && status->IsString() ? std::string_view(status->text) : "";
}

// An index that no 32-bit option number can hold addresses no option, like any index past the
// list's end; -1 has that effect without the wrap-around of the page's 32-bit conversion.
int32_t OptionNumber(long index) {
  return index < INT32_MIN || index > INT32_MAX ? -1 : static_cast<int32_t>(index);
}

}  // namespace

// The arguments of one call: the operation's name and number, and its values.
class CPageBridge::CArguments {
 public:
  CArguments(const char* operation, int64_t operationId) {
    g_variant_dict_init(&m_dict, nullptr);
    g_variant_dict_insert_value(&m_dict, "operation", g_variant_new_string(operation));
    AddInteger("operationId", operationId);
  }
  ~CArguments() { g_variant_dict_clear(&m_dict); }
  CArguments(const CArguments&) = delete;
  CArguments& operator=(const CArguments&) = delete;

  // A GVariant text must be valid UTF-8 without NUL; other bytes become U+FFFD.
  void AddText(const char* key, const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    g_variant_dict_insert_value(&m_dict, key, g_variant_new_take_string(valid));
  }
  void AddInteger(const char* key, int64_t number) {
    g_variant_dict_insert_value(&m_dict, key, g_variant_new_int64(number));
  }
  void AddNumber(const char* key, double number) {
    g_variant_dict_insert_value(&m_dict, key, g_variant_new_double(number));
  }

  // The finished dictionary, owned by the caller.
  GVariant* Finish() { return g_variant_ref_sink(g_variant_dict_end(&m_dict)); }

 private:
  GVariantDict m_dict;
};

CPageBridge::CPageBridge(WebKitWebView* view) : m_view(view) {}

void CPageBridge::SetTimeoutMs(int timeoutMs) { m_nTimeoutMs = std::max(timeoutMs, 1); }

bool CPageBridge::Busy() { return webkit_web_view_is_loading(m_view); }

// A view that has never been given anything to load has no URI (its blank start page does not
// count as a document).
bool CPageBridge::HasDocument() const { return webkit_web_view_get_uri(m_view) != nullptr; }

CPageBridge::Outcome CPageBridge::Call(CArguments& arguments, JsonValue* answer) {
  ++m_nRoundTrips;
  GVariant* values = arguments.Finish();
  GCancellable* cancellable = g_cancellable_new();
  const CallStatePtr state = StartCall(m_view, values, cancellable);
  g_variant_unref(values);
  const bool finished = WaitOnMainContext([&] { return state->finished; }, m_nTimeoutMs);
  if (!finished) g_cancellable_cancel(cancellable);
  g_object_unref(cancellable);
  if (!finished) return Outcome::kTimedOut;
  return state->answered && ReadJson(state->answer, answer) ? Outcome::kAnswered : Outcome::kFailed;
}

void CPageBridge::CallWithoutWaiting(CArguments& arguments) {
  ++m_nRoundTrips;
  GVariant* values = arguments.Finish();
  StartCall(m_view, values, nullptr);
  g_variant_unref(values);
}

PageStatus CPageBridge::TakeList(CArguments& arguments, JsonValue* answer) {
  if (Busy()) return PageStatus::kBusy;
  if (!HasDocument()) return PageStatus::kNoDocument;
  const Outcome outcome = Call(arguments, answer);
  if (outcome == Outcome::kTimedOut) return PageStatus::kBusy;
  if (outcome == Outcome::kAnswered && StatusOf(*answer) == "ok") return PageStatus::kOk;
  return PageStatus::kNoDocument;
}

PageStatus CPageBridge::BeginOperation(int* count) {
  *count = 0;
  CArguments arguments("begin", ++m_nOperationId);
  JsonValue answer;
  const PageStatus status = TakeList(arguments, &answer);
  if (status != PageStatus::kOk) return status;
  const JsonValue* length = answer.Find("count");
  if (length == nullptr || length->kind != JsonValue::Kind::kNumber) {
    return PageStatus::kNoDocument;
  }
  *count = static_cast<int>(length->number);
  return PageStatus::kOk;
}

PageStatus CPageBridge::ElementAtPoint(int x, int y, bool* found) {
  *found = false;
  // The page's coordinates are the view's divided by the page zoom.
  WebKitSettings* settings = webkit_web_view_get_settings(m_view);
  const double zoom =
      webkit_settings_get_zoom_text_only(settings) ? 1.0 : webkit_web_view_get_zoom_level(m_view);
  CArguments arguments("point", ++m_nOperationId);
  arguments.AddNumber("x", x / zoom);
  arguments.AddNumber("y", y / zoom);
  JsonValue answer;
  const PageStatus status = TakeList(arguments, &answer);
  if (status != PageStatus::kOk) return status;
  const JsonValue* element = answer.Find("found");
  if (element == nullptr || element->kind != JsonValue::Kind::kBoolean) {
    return PageStatus::kNoDocument;
  }
  *found = element->boolean;
  return PageStatus::kOk;
}

void CPageBridge::EndOperation() {
  if (!HasDocument()) return;
  CArguments arguments("end", m_nOperationId);
  CallWithoutWaiting(arguments);
}

// Calls a read that answers with one text per element asked for; texts receives exactly count
// texts when it succeeds.
PageStatus CPageBridge::ReadTexts(CArguments& arguments, size_t count,
                                  std::vector<std::string>* texts) {
  texts->clear();
  if (!HasDocument()) return PageStatus::kNoDocument;
  JsonValue answer;
  const Outcome outcome = Call(arguments, &answer);
  if (outcome == Outcome::kTimedOut) return PageStatus::kBusy;
  if (outcome == Outcome::kFailed) return PageStatus::kNoDocument;
  const std::string_view status = StatusOf(answer);
  if (status == "gone") return PageStatus::kGone;
  JsonValue* read = answer.Find("texts");
  if (status != "ok" || read == nullptr || !read->IsArray() || read->items.size() != count ||
      !std::all_of(read->items.begin(), read->items.end(),
                   [](const JsonValue& text) { return text.IsString(); })) {
    return PageStatus::kNoDocument;
  }
  texts->reserve(count);
  for (JsonValue& text : read->items) texts->push_back(std::move(text.text));
  return PageStatus::kOk;
}

PageStatus CPageBridge::ReadProperty(const std::string& name, const std::vector<int>& positions,
                                     std::vector<std::string>* texts) {
  CArguments arguments("read", m_nOperationId);
  arguments.AddText("name", name);
  arguments.AddText("positions", EncodePositions(positions));
  return ReadTexts(arguments, positions.size(), texts);
}

PageStatus CPageBridge::ReadAll(int position, ElementProperties* properties) {
  *properties = ElementProperties();
  // In the order of the script's property table.
  std::string* const fields[] = {&properties->id,        &properties->className,
                                 &properties->title,     &properties->tagName,
                                 &properties->innerText, &properties->outerText,
                                 &properties->innerHTML, &properties->outerHTML};
  CArguments arguments("readAll", m_nOperationId);
  arguments.AddInteger("position", position);
  std::vector<std::string> texts;
  const PageStatus status = ReadTexts(arguments, std::size(fields), &texts);
  if (status != PageStatus::kOk) return status;
  for (size_t i = 0; i < texts.size(); ++i) *fields[i] = std::move(texts[i]);
  return PageStatus::kOk;
}

ActionStatus CPageBridge::Act(CArguments& arguments) {
  if (!HasDocument()) return ActionStatus::kFailed;
  JsonValue answer;
  const Outcome outcome = Call(arguments, &answer);
  if (outcome == Outcome::kTimedOut) return ActionStatus::kBusy;
  if (outcome == Outcome::kFailed) return ActionStatus::kFailed;
  const std::string_view status = StatusOf(answer);
  if (status == "ok") return ActionStatus::kDone;
  if (status == "wrongKind") return ActionStatus::kWrongKind;
  return ActionStatus::kFailed;
}

ActionStatus CPageBridge::Click(int position) {
  CArguments arguments("click", m_nOperationId);
  arguments.AddInteger("position", position);
  return Act(arguments);
}

ActionStatus CPageBridge::SelectIndex(int position, long index) {
  CArguments arguments("select", m_nOperationId);
  arguments.AddInteger("position", position);
  arguments.AddInteger("index", OptionNumber(index));
  return Act(arguments);
}

ActionStatus CPageBridge::SetValue(int position, const std::string& value) {
  CArguments arguments("setValue", m_nOperationId);
  arguments.AddInteger("position", position);
  arguments.AddText("value", value);
  return Act(arguments);
}
