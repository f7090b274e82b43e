#include "browser/page_bridge.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "browser/json_reader.h"
#include "browser/json_writer.h"
#include "browser/main_loop_wait.h"
#include "engine/find_element.h"

// Defined by the source that velmora_embed generates from browser/bridge.js.
std::string_view EmbeddedBridgeScript(std::string_view path);

namespace {

constexpr char kWorldName[] = "velmora";
constexpr char kScriptUri[] = "velmora:bridge.js";
// The message handler through which the recorder's listener (browser/recorder.js) tells of a
// change that it noted.
constexpr char kChangeHandler[] = "velmoraRecorder";
// How many calls an action spends at most on a navigation that it started; a form's submission
// takes two.
constexpr int kMaxNavigationSteps = 4;

// What one call on the page has come to. It belongs to the call, not to the frame that waits for
// it: a reply that arrives after the wait gave up still finds it.
struct SCallState {
  bool finished = false;
  bool answered = false;       // the script returned its JSON text
  bool bridgeMissing = false;  // the document does not keep the bridge (see KeptBridgeBody)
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
  if (value != nullptr && jsc_value_is_null(value)) (*state)->bridgeMissing = true;
  if (value != nullptr) g_object_unref(value);
  g_clear_error(&error);
  (*state)->finished = true;
}

// The parameters of browser/bridge.js with the neutral value of each, which a call that does not
// use one leaves it at. A call sends them as one JSON text, the argument "call": the page takes
// one value in far less time than many. Each document keeps the script as a function of that
// text, so a call sends one line instead of the whole script, whose text the page would otherwise
// have to take in again on every call.
struct SParameter {
  const char* name;
  const char* neutral;
};
constexpr SParameter kParameters[] = {
    {"operation", "''"}, {"operationId", "0"}, {"positions", "''"}, {"position", "0"},
    {"name", "''"},      {"value", "''"},      {"index", "0"},      {"x", "0"},
    {"y", "0"},          {"then", "''"},       {"limit", "0"},      {"seen", "[]"},
    {"press", "0"},
};

// Takes the parameters out of the call's JSON text.
std::string ParametersFromCall() {
  std::string names;
  for (const SParameter& parameter : kParameters) {
    names.append(names.empty() ? "" : ", ")
        .append(parameter.name)
        .append(" = ")
        .append(parameter.neutral);
  }
  return "const {" + names + "} = JSON.parse(call);\n";
}

// Keeps the bridge in the world's global object as the function velmoraBridgeCall, and installs
// the recorder's listener.
const std::string& KeepBridgeScript() {
  static const std::string script =
      "globalThis.velmoraBridgeCall = function(call) {\n"
      "'use strict';\n" +
      ParametersFromCall() + std::string(EmbeddedBridgeScript("bridge.js")) + "\n};\n" +
      std::string(EmbeddedBridgeScript("recorder.js")) + "\n";
  return script;
}

// Calls the kept bridge; answers null when the document does not keep it.
constexpr char kKeptBridgeBody[] =
    "return typeof velmoraBridgeCall === 'function' ? velmoraBridgeCall(call) : null;";

// Keeps the bridge in a document that began without it, and calls it.
const std::string& KeepAndCallBridgeBody() {
  static const std::string body = KeepBridgeScript() + "return velmoraBridgeCall(call);";
  return body;
}

// Starts body with arguments (a sunk a{sv} GVariant).
CallStatePtr StartCall(WebKitWebView* view, std::string_view body, GVariant* arguments,
                       GCancellable* cancellable) {
  auto state = std::make_shared<SCallState>();
  webkit_web_view_call_async_javascript_function(view, body.data(), body.size(), arguments,
                                                 kWorldName, kScriptUri, cancellable,
                                                 OnCallFinished, new CallStatePtr(state));
  return state;
}

// The state of the finished call, or nullptr when it did not finish within timeoutMs.
CallStatePtr CallAndWait(WebKitWebView* view, std::string_view body, GVariant* arguments,
                         int timeoutMs) {
  GCancellable* cancellable = g_cancellable_new();
  const CallStatePtr state = StartCall(view, body, arguments, cancellable);
  const bool finished = WaitOnMainContext([&] { return state->finished; }, timeoutMs);
  if (!finished) g_cancellable_cancel(cancellable);
  g_object_unref(cancellable);
  return finished ? state : nullptr;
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

// Reads an answer: its JSON header, and into joined the texts after the header's line break, when
// it has them and the caller wants them.
bool ReadAnswer(std::string text, JsonValue* header, std::optional<std::string>* joined) {
  const size_t lineBreak = text.find('\n');
  if (!ReadJson(std::string_view(text).substr(0, lineBreak), header)) return false;
  if (lineBreak != std::string::npos && joined != nullptr) {
    text.erase(0, lineBreak + 1);
    joined->emplace(std::move(text));
  }
  return true;
}

// The texts of joined, split at each NUL; true when there are exactly count of them.
bool SplitTexts(std::string_view joined, size_t count, std::vector<std::string>* texts) {
  if (count == 0) return joined.empty();
  texts->reserve(count);
  for (size_t start = 0;;) {
    const size_t end = joined.find('\0', start);
    texts->emplace_back(joined.substr(start, end - start));
    if (end == std::string_view::npos || texts->size() > count) break;
    start = end + 1;
  }
  return texts->size() == count;
}

// The digits of a text's place in the table form of an answer (see browser/bridge.js).
constexpr unsigned kPlaceDigits = 95;
constexpr unsigned char kFirstDigit = 32;

// The count texts of the table form: tableSize texts joined by NUL, a NUL, then width digits per
// text giving its place in that table.
bool UntableTexts(std::string_view form, size_t tableSize, size_t width, size_t count,
                  std::vector<std::string>* texts) {
  if (width == 0 || width > 2) return false;
  std::vector<std::string_view> table;
  size_t start = 0;
  while (table.size() < tableSize) {
    const size_t end = form.find('\0', start);
    if (end == std::string_view::npos) return false;
    table.push_back(form.substr(start, end - start));
    start = end + 1;
  }
  const std::string_view places = form.substr(start);
  if (places.size() != count * width) return false;
  texts->reserve(count);
  for (size_t i = 0; i < places.size(); i += width) {
    size_t place = 0;
    for (size_t d = 0; d < width; ++d) {
      const unsigned digit = static_cast<unsigned char>(places[i + d]) - kFirstDigit;
      if (digit >= kPlaceDigits) return false;
      place = place * kPlaceDigits + digit;
    }
    if (place >= table.size()) return false;
    texts->emplace_back(table[place]);
  }
  return true;
}

// A non-negative whole number member of an answer's header.
std::optional<size_t> SizeOf(const JsonValue& header, std::string_view key) {
  const JsonValue* member = header.Find(key);
  if (member == nullptr || member->kind != JsonValue::Kind::kNumber || member->number < 0 ||
      member->number > 1e9 ||
      member->number != static_cast<double>(static_cast<size_t>(member->number))) {
    return std::nullopt;
  }
  return static_cast<size_t>(member->number);
}

// The count texts that an answer carries, after its header or in it (see browser/bridge.js).
bool TakeTexts(JsonValue& header, const std::optional<std::string>& joined, size_t count,
               std::vector<std::string>* texts) {
  texts->clear();
  const std::optional<size_t> tableSize = SizeOf(header, "table");
  const std::optional<size_t> width = SizeOf(header, "width");
  if (joined && tableSize && width) return UntableTexts(*joined, *tableSize, *width, count, texts);
  if (joined) return SplitTexts(*joined, count, texts);
  JsonValue* read = header.Find("texts");
  if (read == nullptr || !read->IsArray() || read->items.size() != count ||
      !std::all_of(read->items.begin(), read->items.end(),
                   [](const JsonValue& text) { return text.IsString(); })) {
    return false;
  }
  texts->reserve(count);
  for (JsonValue& text : read->items) texts->push_back(std::move(text.text));
  return true;
}

// In the order of the script's property table, which is that of kPropertyFields.
ElementProperties PropertiesOf(std::vector<std::string>& texts) {
  ElementProperties properties;
  for (size_t i = 0; i < kPropertyFields.size() && i < texts.size(); ++i) {
    properties.*kPropertyFields[i].member = std::move(texts[i]);
  }
  return properties;
}

ActionStatus ActionStatusOf(std::string_view status) {
  if (status == "ok") return ActionStatus::kDone;
  if (status == "wrongKind") return ActionStatus::kWrongKind;
  if (status == "noOption") return ActionStatus::kNoOption;
  if (status == "changed") return ActionStatus::kChanged;
  return ActionStatus::kFailed;
}

// The script's name of an action, or nullptr for none.
const char* ActionName(PageAction::Kind kind) {
  switch (kind) {
    case PageAction::Kind::kClick:
      return "click";
    case PageAction::Kind::kSelectIndex:
      return "select";
    case PageAction::Kind::kSetValue:
      return "setValue";
    case PageAction::Kind::kNone:
      break;
  }
  return nullptr;
}

// Names and texts, one after the other, as the script takes them.
std::vector<std::string> SeenPairs(const std::vector<SeenText>& seen) {
  std::vector<std::string> pairs;
  for (const SeenText& text : seen) {
    pairs.push_back(text.name);
    pairs.push_back(text.text);
  }
  return pairs;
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

// What an answer that places an element tells of it: a selection list and its choice ("index"),
// a text input and its value, or neither.
ElementState StateOf(const JsonValue& answer) {
  ElementState state;
  const JsonValue* kind = answer.Find("kind");
  const std::string_view kindText = kind != nullptr && kind->IsString() ? kind->text : "";
  const JsonValue* index = answer.Find("index");
  const JsonValue* value = answer.Find("value");
  if (kindText == "select" && index != nullptr && index->kind == JsonValue::Kind::kNumber) {
    state.kind = ElementState::Kind::kSelect;
    state.selectedIndex = static_cast<long>(index->number);
  } else if (kindText == "text" && value != nullptr && value->IsString()) {
    state.kind = ElementState::Kind::kTextInput;
    state.value = value->text;
  }
  return state;
}

}  // namespace

// The arguments of one call, the operation's name and number and its values, as the members of
// one JSON object.
class CPageBridge::CArguments {
 public:
  CArguments(const char* operation, int64_t operationId) {
    AddText("operation", operation);
    AddInteger("operationId", operationId);
  }

  // Bytes that are not UTF-8 become U+FFFD.
  void AddText(const char* key, const std::string& text) { m_json.AddText(key, Valid(text)); }
  void AddTexts(const char* key, const std::vector<std::string>& texts) {
    std::vector<std::string> valid;
    valid.reserve(texts.size());
    for (const std::string& text : texts) valid.push_back(Valid(text));
    m_json.AddTexts(key, valid);
  }
  void AddInteger(const char* key, int64_t number) { m_json.AddInteger(key, number); }
  void AddNumber(const char* key, double number) { m_json.AddNumber(key, number); }

  // The call's arguments (a sunk a{sv} GVariant, owned by the caller).
  GVariant* Finish() {
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert_value(&dict, "call", g_variant_new_string(m_json.Text().c_str()));
    return g_variant_ref_sink(g_variant_dict_end(&dict));
  }

 private:
  static std::string Valid(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string copy(valid);
    g_free(valid);
    return copy;
  }

  CJsonObject m_json;
};

struct CPageBridge::SViewSignals {
  // Only noted: the view's own handlers decide (the navigation is used, the form submitted).
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*,
                                 WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      static_cast<CPageBridge*>(self)->m_bNavigationAsked = true;
    }
    return FALSE;
  }
  static void OnSubmitForm(WebKitWebView*, WebKitFormSubmissionRequest*, gpointer self) {
    static_cast<CPageBridge*>(self)->m_bNavigationAsked = true;
  }
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                     gpointer self) {
    static_cast<CPageBridge*>(self)->m_bWebProcessGone = true;
  }
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<CPageBridge*>(self)->m_bWebProcessGone = false;
  }
  static void OnChangeNoted(WebKitUserContentManager*, JSCValue*, gpointer self) {
    auto* bridge = static_cast<CPageBridge*>(self);
    if (bridge->onUserChange) bridge->onUserChange();
  }
};

CPageBridge::CPageBridge(WebKitWebView* view)
    : m_view(view),
      m_keptBridge(webkit_user_script_new_for_world(
          KeepBridgeScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorldName, nullptr, nullptr)) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view);
  webkit_user_content_manager_add_script(content, m_keptBridge);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kChangeHandler,
                                                                       kWorldName);
  g_signal_connect(content, (std::string("script-message-received::") + kChangeHandler).c_str(),
                   G_CALLBACK(SViewSignals::OnChangeNoted), this);
  g_signal_connect(m_view, "decide-policy", G_CALLBACK(SViewSignals::OnDecidePolicy), this);
  g_signal_connect(m_view, "submit-form", G_CALLBACK(SViewSignals::OnSubmitForm), this);
  g_signal_connect(m_view, "web-process-terminated",
                   G_CALLBACK(SViewSignals::OnWebProcessTerminated), this);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(SViewSignals::OnLoadChanged), this);
}

CPageBridge::~CPageBridge() {
  g_signal_handlers_disconnect_by_data(m_view, this);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view);
  g_signal_handlers_disconnect_by_data(content, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content, kChangeHandler,
                                                                         kWorldName);
  webkit_user_content_manager_remove_script(content, m_keptBridge);
  webkit_user_script_unref(m_keptBridge);
}

void CPageBridge::SetTimeoutMs(int timeoutMs) { m_nTimeoutMs = std::max(timeoutMs, 1); }

bool CPageBridge::Busy() { return webkit_web_view_is_loading(m_view) || m_bWebProcessGone; }

// A view that has never been given anything to load has no URI (its blank start page does not
// count as a document).
bool CPageBridge::HasDocument() const { return webkit_web_view_get_uri(m_view) != nullptr; }

CPageBridge::Outcome CPageBridge::Call(CArguments& arguments, JsonValue* answer,
                                       std::optional<std::string>* joined) {
  ++m_nRoundTrips;
  GVariant* values = arguments.Finish();
  CallStatePtr state = CallAndWait(m_view, kKeptBridgeBody, values, m_nTimeoutMs);
  // A document that began before this bridge was made does not keep it yet.
  if (state != nullptr && state->bridgeMissing) {
    ++m_nRoundTrips;
    state = CallAndWait(m_view, KeepAndCallBridgeBody(), values, m_nTimeoutMs);
  }
  g_variant_unref(values);
  if (state == nullptr) return Outcome::kBusy;
  m_nAnswerBytes += static_cast<int64_t>(state->answer.size());
  // A web process that ends fails its calls, and the view learns of its end in the same dispatch.
  if (!state->answered && Busy()) return Outcome::kBusy;
  return state->answered && ReadAnswer(std::move(state->answer), answer, joined)
             ? Outcome::kAnswered
             : Outcome::kFailed;
}

int64_t CPageBridge::StartOperation() {
  m_lastReadAll.reset();
  m_lastBox = ElementBox();
  return ++m_nOperationId;
}

PageStatus CPageBridge::TakeList(CArguments& arguments, JsonValue* answer,
                                 std::optional<std::string>* joined) {
  if (Busy()) return PageStatus::kBusy;
  if (!HasDocument()) return PageStatus::kNoDocument;
  const Outcome outcome = Call(arguments, answer, joined);
  if (outcome == Outcome::kBusy) return PageStatus::kBusy;
  if (outcome == Outcome::kAnswered && StatusOf(*answer) == "ok") return PageStatus::kOk;
  return PageStatus::kNoDocument;
}

// Takes the list and its count; with texts, also the texts that the answer carries for it and
// whether the list goes on after them.
PageStatus CPageBridge::BeginWith(CArguments& arguments, int* count,
                                  std::vector<std::string>* texts, bool* more) {
  *count = 0;
  JsonValue answer;
  std::optional<std::string> joined;
  const PageStatus status = TakeList(arguments, &answer, &joined);
  if (status != PageStatus::kOk) return status;
  const std::optional<size_t> length = SizeOf(answer, "count");
  const JsonValue* goesOn = answer.Find("more");
  const bool moreKnown = goesOn != nullptr && goesOn->kind == JsonValue::Kind::kBoolean;
  if (!length || (texts != nullptr && !TakeTexts(answer, joined, *length, texts)) ||
      (more != nullptr && !moreKnown)) {
    return PageStatus::kNoDocument;
  }
  if (more != nullptr) *more = goesOn->boolean;
  *count = static_cast<int>(*length);
  return PageStatus::kOk;
}

PageStatus CPageBridge::BeginOperation(int* count) {
  CArguments arguments("begin", StartOperation());
  return BeginWith(arguments, count, nullptr);
}

PageStatus CPageBridge::BeginOperationReading(const std::string& name, int limit,
                                              std::vector<std::string>* texts, bool* more) {
  texts->clear();
  *more = false;
  CArguments arguments("beginReading", StartOperation());
  arguments.AddText("name", name);
  arguments.AddInteger("limit", limit);
  int count = 0;
  return BeginWith(arguments, &count, texts, more);
}

PageStatus CPageBridge::ReadRest(const std::string& name, int from,
                                 std::vector<std::string>* texts) {
  CArguments arguments("readRest", m_nOperationId);
  arguments.AddText("name", name);
  arguments.AddInteger("position", from);
  return ReadTexts(arguments, std::nullopt, texts);
}

PageStatus CPageBridge::ElementAtPoint(int x, int y, bool* found) {
  *found = false;
  // The page's coordinates are the view's divided by the page zoom.
  const double zoom = PageZoom();
  CArguments arguments("point", StartOperation());
  arguments.AddNumber("x", x / zoom);
  arguments.AddNumber("y", y / zoom);
  JsonValue answer;
  std::optional<std::string> joined;
  const PageStatus status = TakeList(arguments, &answer, &joined);
  if (status != PageStatus::kOk) return status;
  const JsonValue* element = answer.Find("found");
  if (element == nullptr || element->kind != JsonValue::Kind::kBoolean) {
    return PageStatus::kNoDocument;
  }
  *found = element->boolean;
  std::vector<std::string> texts;
  if (*found && TakeTexts(answer, joined, kPropertyFields.size(), &texts)) {
    m_lastReadAll = SLastReadAll{m_nOperationId, 0, PropertiesOf(texts)};
    KeepBox(answer);
  }
  return PageStatus::kOk;
}

PageStatus CPageBridge::BeginOperationAtPoint(int x, int y, int* count, int* position,
                                              ElementState* state) {
  const double zoom = PageZoom();
  CArguments arguments("pointInList", StartOperation());
  arguments.AddNumber("x", x / zoom);
  arguments.AddNumber("y", y / zoom);
  return BeginPlacing(arguments, count, position, state);
}

PageStatus CPageBridge::BeginOperationAtUserChange(const std::optional<ViewPoint>& press,
                                                   int* count, int* position,
                                                   ElementState* change) {
  CArguments arguments("takeChange", StartOperation());
  if (press) {
    const double zoom = PageZoom();
    arguments.AddInteger("press", 1);
    arguments.AddNumber("x", press->x / zoom);
    arguments.AddNumber("y", press->y / zoom);
  }
  return BeginPlacing(arguments, count, position, change);
}

void CPageBridge::ForgetUserChanges() {
  if (Busy() || !HasDocument()) return;
  CArguments arguments("forgetChanges", StartOperation());
  JsonValue answer;
  Call(arguments, &answer);
}

// The answer's state comes with a position of -1 too: the change of an element that the
// document no longer holds.
PageStatus CPageBridge::BeginPlacing(CArguments& arguments, int* count, int* position,
                                     ElementState* state) {
  *count = 0;
  *position = -1;
  *state = ElementState();
  JsonValue answer;
  std::optional<std::string> joined;
  const PageStatus status = TakeList(arguments, &answer, &joined);
  if (status != PageStatus::kOk) return status;
  const std::optional<size_t> length = SizeOf(answer, "count");
  const JsonValue* at = answer.Find("position");
  if (!length || at == nullptr || at->kind != JsonValue::Kind::kNumber) {
    return PageStatus::kNoDocument;
  }
  *count = static_cast<int>(*length);
  *state = StateOf(answer);
  std::vector<std::string> texts;
  if (at->number < 0 || at->number >= *count ||
      !TakeTexts(answer, joined, kPropertyFields.size(), &texts)) {
    return PageStatus::kOk;  // no element there, or none that the list holds
  }
  *position = static_cast<int>(at->number);
  m_lastReadAll = SLastReadAll{m_nOperationId, *position, PropertiesOf(texts)};
  KeepBox(answer);
  return PageStatus::kOk;
}

double CPageBridge::PageZoom() const {
  WebKitSettings* settings = webkit_web_view_get_settings(m_view);
  return webkit_settings_get_zoom_text_only(settings) ? 1.0
                                                      : webkit_web_view_get_zoom_level(m_view);
}

// The box travels as [left, top, width, height] in the page's coordinates; the view's box holds
// every pixel that it touches.
void CPageBridge::KeepBox(const JsonValue& answer) {
  m_lastBox = ElementBox();
  const JsonValue* box = answer.Find("box");
  if (box == nullptr || !box->IsArray() || box->items.size() != 4 ||
      !std::all_of(box->items.begin(), box->items.end(), [](const JsonValue& n) {
        return n.kind == JsonValue::Kind::kNumber && n.number >= 0 && n.number < 1e6;
      })) {
    return;
  }
  const double zoom = PageZoom();
  const double left = box->items[0].number * zoom, top = box->items[1].number * zoom;
  const double right = left + box->items[2].number * zoom;
  const double bottom = top + box->items[3].number * zoom;
  m_lastBox.x = static_cast<int>(std::floor(left));
  m_lastBox.y = static_cast<int>(std::floor(top));
  m_lastBox.width = static_cast<int>(std::ceil(right)) - m_lastBox.x;
  m_lastBox.height = static_cast<int>(std::ceil(bottom)) - m_lastBox.y;
}

void CPageBridge::EndOperation() {
  m_lastReadAll.reset();
  ++m_nOperationId;
}

// Calls a read that answers with one text per element asked for; texts receives exactly count
// texts when it succeeds.
PageStatus CPageBridge::ReadTexts(CArguments& arguments, std::optional<size_t> count,
                                  std::vector<std::string>* texts, JsonValue* header) {
  texts->clear();
  if (!HasDocument()) return PageStatus::kNoDocument;
  JsonValue ownHeader;
  JsonValue& answer = header != nullptr ? *header : ownHeader;
  std::optional<std::string> joined;
  const Outcome outcome = Call(arguments, &answer, &joined);
  if (outcome == Outcome::kBusy) return PageStatus::kBusy;
  if (outcome == Outcome::kFailed) return PageStatus::kNoDocument;
  const std::string_view status = StatusOf(answer);
  if (status == "gone") return PageStatus::kGone;
  if (!count) count = SizeOf(answer, "count");
  if (status != "ok" || !count || !TakeTexts(answer, joined, *count, texts)) {
    texts->clear();
    return PageStatus::kNoDocument;
  }
  return PageStatus::kOk;
}

// Nothing is done to the page between the operation's last reading of all eight properties and
// a read of one of them for the same element, so that reading's text is the answer.
bool CPageBridge::AnswerFromLastReadAll(const std::string& name, const std::vector<int>& positions,
                                        std::vector<std::string>* texts) {
  if (!m_lastReadAll || m_lastReadAll->operationId != m_nOperationId || positions.size() != 1 ||
      positions.front() != m_lastReadAll->position || Busy()) {
    return false;
  }
  const PropertyField* field = FindPropertyField(name);
  texts->assign(1, field != nullptr ? m_lastReadAll->properties.*field->member : std::string());
  return true;
}

PageStatus CPageBridge::ReadProperty(const std::string& name, const std::vector<int>& positions,
                                     std::vector<std::string>* texts) {
  if (AnswerFromLastReadAll(name, positions, texts)) return PageStatus::kOk;
  CArguments arguments("read", m_nOperationId);
  arguments.AddText("name", name);
  arguments.AddText("positions", EncodePositions(positions));
  return ReadTexts(arguments, positions.size(), texts);
}

PageStatus CPageBridge::ReadAll(int position, ElementProperties* properties) {
  *properties = ElementProperties();
  if (m_lastReadAll && m_lastReadAll->operationId == m_nOperationId &&
      m_lastReadAll->position == position && !Busy()) {
    *properties = m_lastReadAll->properties;
    return PageStatus::kOk;
  }
  CArguments arguments("readAll", m_nOperationId);
  arguments.AddInteger("position", position);
  JsonValue header;
  std::vector<std::string> texts;
  const PageStatus status = ReadTexts(arguments, kPropertyFields.size(), &texts, &header);
  if (status != PageStatus::kOk) return status;
  *properties = PropertiesOf(texts);
  m_lastReadAll = SLastReadAll{m_nOperationId, position, *properties};
  KeepBox(header);
  return PageStatus::kOk;
}

// The page has asked the view for a navigation (a link, a script, a form), which the view starts
// in its own time. The web process handles its messages in order: by the time it answers one more
// call, it has acted on every answer that the view gave before that call. A step that asks the
// view again (a form's submission after its navigation decision) takes one more call. So a
// navigation of the page itself is loading (the view busy) when the calls end, while one of a
// frame inside the page, a download or a move to an anchor of the same page is not.
void CPageBridge::AwaitAskedNavigation() {
  for (int call = 0; call < kMaxNavigationSteps && m_bNavigationAsked && !Busy(); ++call) {
    m_bNavigationAsked = false;
    CArguments arguments("ping", m_nOperationId);
    JsonValue answer;
    if (Call(arguments, &answer) != Outcome::kAnswered) return;
  }
}

PageStatus CPageBridge::ReadAllThenAct(int position, const PageAction& action,
                                       ElementProperties* properties, ActionStatus* outcome) {
  const char* const name = ActionName(action.kind);
  if (name == nullptr) return ReadAll(position, properties);
  *properties = ElementProperties();
  CArguments arguments("readAll", m_nOperationId);
  arguments.AddInteger("position", position);
  arguments.AddText("then", name);
  arguments.AddInteger("index", OptionNumber(action.index));
  arguments.AddText("value", action.value);
  arguments.AddTexts("seen", SeenPairs(action.seen));
  m_bNavigationAsked = false;
  m_lastReadAll.reset();
  JsonValue header;
  std::vector<std::string> texts;
  const PageStatus status = ReadTexts(arguments, kPropertyFields.size(), &texts, &header);
  // Busy here means that the call was made and not answered: the page may have done the action,
  // so it counts as done, never as busy.
  if (status == PageStatus::kBusy) *outcome = ActionStatus::kUnanswered;
  if (status != PageStatus::kOk) return status;
  *properties = PropertiesOf(texts);
  KeepBox(header);
  AwaitAskedNavigation();
  const JsonValue* acted = header.Find("acted");
  *outcome = ActionStatusOf(acted != nullptr && acted->IsString() ? acted->text : "");
  return PageStatus::kOk;
}

ActionStatus CPageBridge::Act(CArguments& arguments) {
  if (!HasDocument()) return ActionStatus::kFailed;
  m_bNavigationAsked = false;
  m_lastReadAll.reset();
  JsonValue answer;
  const Outcome outcome = Call(arguments, &answer);
  if (outcome == Outcome::kBusy) return ActionStatus::kUnanswered;
  if (outcome == Outcome::kFailed) return ActionStatus::kFailed;
  AwaitAskedNavigation();
  return ActionStatusOf(StatusOf(answer));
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
