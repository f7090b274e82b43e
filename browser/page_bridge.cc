#include "browser/page_bridge.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>
#include <utility>

#include "browser/bridge_codec.h"
#include "browser/frame_channel.h"
#include "browser/json_reader.h"
#include "browser/json_writer.h"
#include "browser/world_call.h"
#include "engine/find_element.h"

// Defined by the source that velmora_embed generates from the page scripts of browser/bridge.cmake:
// "bridge.js" is the bridge's modules (browser/bridge/) joined.
std::string_view EmbeddedBridgeScript(std::string_view path);

namespace {

// The message handler through which the recorder's listener (browser/recorder.js) tells of a
// change that it noted.
constexpr char kChangeHandler[] = "velmoraRecorder";
// How many calls an action spends at most on a navigation that it started; a form's submission
// takes two.
constexpr int kMaxNavigationSteps = 4;

// Keeps the bridge in the world's global object as the function velmoraBridgeCall; installs the
// recorder's listener and the watcher of the page's changes in every document, and the frame's
// channel in every other than the top one.
const std::string& KeepBridgeScript() {
  static const std::string script =
      "globalThis.velmoraBridgeCall = (function() {\n"
      "'use strict';\n" +
      BridgeScriptPrelude() + std::string(EmbeddedBridgeScript("bridge.js")) + "\n})();\n" +
      std::string(EmbeddedBridgeScript("recorder.js")) + "\n" +
      std::string(EmbeddedBridgeScript("page_changes.js")) + "\n" +
      std::string(EmbeddedBridgeScript("frame_channel.js")) + "\n";
  return script;
}

// The frame path that the recorder's listener names its frame by (velmoraFramePath of
// frame_channel.js: "1/0", the empty text for the top document), or nullopt for another text.
std::optional<FramePath> FramePathOf(std::string_view text, size_t maxDepth) {
  FramePath path;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('/', start), text.size());
    int index = 0;
    const auto [at, error] = std::from_chars(text.data() + start, text.data() + end, index);
    if (end == start || end - start > 6 || error != std::errc() || at != text.data() + end ||
        path.size() == maxDepth) {
      return std::nullopt;
    }
    path.push_back(index);
    start = end + 1;
    if (start == text.size()) return std::nullopt;  // a path does not end with "/"
  }
  return path;
}

// Calls the kept bridge; answers null when the document does not keep it.
constexpr char kKeptBridgeBody[] =
    "return typeof velmoraBridgeCall === 'function' ? velmoraBridgeCall(call) : null;";

// Keeps the bridge in a document that began without it, and calls it.
const std::string& KeepAndCallBridgeBody() {
  static const std::string body = KeepBridgeScript() + "return velmoraBridgeCall(call);";
  return body;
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
  // The action that the call does, one of the `actions` of browser/bridge/actions.js.
  void AddAction(const char* then) {
    AddText("then", then);
    m_bActs = true;
  }
  bool Acts() const { return m_bActs; }

  // The call's arguments as the JSON text of one object.
  std::string Text() const { return m_json.Text(); }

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
  bool m_bActs = false;
};

struct CPageBridge::ViewSignals {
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
    auto* bridge = static_cast<CPageBridge*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) bridge->OnTopDocumentCommitted();
    if (event == WEBKIT_LOAD_FINISHED) bridge->m_bWebProcessGone = false;
  }
  // The message names the frame whose document noted the change.
  static void OnChangeNoted(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            gpointer self) {
    auto* bridge = static_cast<CPageBridge*>(self);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (jsc_value_is_string(message)) {
      const ScriptValue text = TakeScriptValue(static_cast<JSCValue*>(g_object_ref(message)));
      const std::optional<FramePath> frame = FramePathOf(text.text, kMaxFrameDepth);
      if (frame && !frame->empty()) bridge->m_notedFrames.insert(*frame);
    }
    if (bridge->m_userChangeListener) bridge->m_userChangeListener();
  }
};

CPageBridge::CPageBridge(WebKitWebView* view)
    : m_view(view),
      m_keptBridge(webkit_user_script_new_for_world(
          KeepBridgeScript().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr)),
      m_shadowHook(
          webkit_user_script_new(std::string(EmbeddedBridgeScript("shadow_hook.js")).c_str(),
                                 WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)),
      m_frames(std::make_unique<CFrameChannel>(webkit_web_view_get_user_content_manager(view))) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view);
  webkit_user_content_manager_add_script(content, m_keptBridge);
  webkit_user_content_manager_add_script(content, m_shadowHook);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kChangeHandler,
                                                                       kBridgeWorld);
  g_signal_connect(content, (std::string("script-message-received::") + kChangeHandler).c_str(),
                   G_CALLBACK(ViewSignals::OnChangeNoted), this);
  g_signal_connect(m_view, "decide-policy", G_CALLBACK(ViewSignals::OnDecidePolicy), this);
  g_signal_connect(m_view, "submit-form", G_CALLBACK(ViewSignals::OnSubmitForm), this);
  g_signal_connect(m_view, "web-process-terminated",
                   G_CALLBACK(ViewSignals::OnWebProcessTerminated), this);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(ViewSignals::OnLoadChanged), this);
}

CPageBridge::~CPageBridge() {
  g_signal_handlers_disconnect_by_data(m_view, this);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view);
  g_signal_handlers_disconnect_by_data(content, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content, kChangeHandler,
                                                                         kBridgeWorld);
  webkit_user_content_manager_remove_script(content, m_shadowHook);
  webkit_user_script_unref(m_shadowHook);
  webkit_user_content_manager_remove_script(content, m_keptBridge);
  webkit_user_script_unref(m_keptBridge);
}

void CPageBridge::SetTimeoutMs(int timeoutMs) {
  m_nTimeoutMs = std::max(timeoutMs, 1);
  m_nActionTimeoutMs = m_nTimeoutMs;
}

void CPageBridge::SetActionTimeoutMs(int timeoutMs) { m_nActionTimeoutMs = std::max(timeoutMs, 1); }

bool CPageBridge::Busy() { return webkit_web_view_is_loading(m_view) || m_bWebProcessGone; }

// A view that has never been given anything to load has no URI (its blank start page does not
// count as a document).
bool CPageBridge::HasDocument() const { return webkit_web_view_get_uri(m_view) != nullptr; }

CPageBridge::Outcome CPageBridge::Call(CArguments& arguments, JsonValue* answer,
                                       std::optional<std::string>* joined) {
  return CallIn(m_operationFrame, arguments, answer, joined);
}

CPageBridge::Outcome CPageBridge::CallIn(const FramePath& frame, CArguments& arguments,
                                         JsonValue* answer, std::optional<std::string>* joined) {
  const int timeoutMs = arguments.Acts() ? m_nActionTimeoutMs : m_nTimeoutMs;
  std::optional<ScriptValue> value = frame.empty() ? CallTopDocument(arguments, timeoutMs)
                                                   : CallFrame(frame, arguments, timeoutMs);
  m_bLastCallUnanswered = !value;
  if (!value) return Outcome::kBusy;
  const bool answered = value->kind == ScriptValue::Kind::kText;
  // A web process that ends fails its calls, and the view learns of its end in the same dispatch.
  if (!answered && Busy()) return Outcome::kBusy;
  return answered && ReadAnswer(std::move(value->text), answer, joined) ? Outcome::kAnswered
                                                                        : Outcome::kFailed;
}

std::optional<ScriptValue> CPageBridge::CallTopDocument(CArguments& arguments, int timeoutMs) {
  GVariant* values = arguments.Finish();
  std::optional<ScriptValue> value = CallWorld(kKeptBridgeBody, values, timeoutMs);
  // A document that began before this bridge was made does not keep it yet.
  if (value && value->kind == ScriptValue::Kind::kNull) {
    value = CallWorld(KeepAndCallBridgeBody(), values, timeoutMs);
  }
  g_variant_unref(values);
  return value;
}

std::optional<ScriptValue> CPageBridge::CallFrame(const FramePath& frame, CArguments& arguments,
                                                  int timeoutMs) {
  std::optional<ScriptValue> value = m_frames->Call(FrameText(frame), arguments.Text(), timeoutMs);
  TellCall(value);
  return value;
}

std::optional<ScriptValue> CPageBridge::CallWorld(std::string_view body, GVariant* values,
                                                  int timeoutMs) {
  std::optional<ScriptValue> value = CallInWorld(m_view, kBridgeWorld, body, values, timeoutMs);
  TellCall(value);
  return value;
}

void CPageBridge::TellCall(const std::optional<ScriptValue>& value) {
  if (onCall) {
    onCall(value && value->kind == ScriptValue::Kind::kText ? value->text.size() : 0);
  }
}

// The frames chosen went with the document that held them.
void CPageBridge::OnTopDocumentCommitted() {
  ++m_nTopDocumentLoads;
  m_notedFrames.clear();
  m_frames->Forget();
  if (m_framePath.empty()) return;
  m_framePath.clear();
  if (onTopFrameAgain) onTopFrameAgain();
}

int64_t CPageBridge::StartOperation() {
  m_readAlls.clear();
  m_rankedAhead.clear();
  m_formsRankedAt.clear();
  m_box = KeptBox();
  m_operationFrame = m_framePath;
  m_listDocuments.clear();
  return ++m_nOperationId;
}

// The answer of a call that took the operation's list, with the list's length.
struct CPageBridge::TakenList {
  JsonValue answer;
  std::optional<std::string> joined;
  int count = 0;
};

PageStatus CPageBridge::TakeList(CArguments& arguments, TakenList* list) {
  if (Busy()) return PageStatus::kBusy;
  if (!HasDocument()) return PageStatus::kNoDocument;
  const Outcome outcome = Call(arguments, &list->answer, &list->joined);
  if (outcome == Outcome::kBusy) return PageStatus::kBusy;
  const std::optional<size_t> length = SizeOf(list->answer, "count");
  if (outcome != Outcome::kAnswered || PageStatusOf(StatusOf(list->answer)) != PageStatus::kOk ||
      !length) {
    return PageStatus::kNoDocument;
  }
  list->count = static_cast<int>(*length);
  return PageStatus::kOk;
}

// Takes the list and its count; with texts, also the texts that the answer carries for it and
// whether the list goes on after them.
PageStatus CPageBridge::BeginWith(CArguments& arguments, int* count,
                                  std::vector<std::string>* texts, bool* more) {
  *count = 0;
  TakenList list;
  const PageStatus status = TakeList(arguments, &list);
  if (status != PageStatus::kOk) return status;
  const JsonValue* goesOn = list.answer.Find("more");
  const bool moreKnown = goesOn != nullptr && goesOn->kind == JsonValue::Kind::kBoolean;
  if ((texts != nullptr && !TakeTexts(list.answer, list.joined, list.count, texts)) ||
      (more != nullptr && !moreKnown)) {
    return PageStatus::kNoDocument;
  }
  if (more != nullptr) *more = goesOn->boolean;
  *count = list.count;
  return PageStatus::kOk;
}

PageStatus CPageBridge::BeginOperation(int* count) {
  CArguments arguments("begin", StartOperation());
  return BeginWith(arguments, count, nullptr);
}

PageStatus CPageBridge::BeginOperationReading(const Condition* narrowing, bool trimProperty,
                                              const std::string& name, int limit,
                                              std::vector<std::string>* texts, bool* more) {
  texts->clear();
  *more = false;
  CArguments arguments("beginReading", StartOperation());
  arguments.AddText("name", name);
  arguments.AddInteger("limit", limit);
  if (narrowing != nullptr) {
    arguments.AddText("narrow", narrowing->property);
    arguments.AddText("op", narrowing->op);
    arguments.AddText("value", narrowing->value);
    arguments.AddInteger("trim", trimProperty ? 1 : 0);
  }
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

// A point inside the viewport of a frame is looked up again in that frame's document, at the
// same point in the frame's own coordinates, down to the document that holds no frame there.
PageStatus CPageBridge::BeginOperationAtPoint(ViewPoint point, int* count, int* position,
                                              ElementState* state, const LineSearches* forms) {
  // The page's coordinates are the view's divided by the page zoom.
  const double zoom = PageZoom();
  double left = 0, top = 0;  // where the viewport of the frame looked in begins in the view's
  std::vector<FrameViewport> viewports;  // of the frames on the way down to it
  m_pointFrames.clear();
  FramePath frame;
  for (;;) {
    CArguments arguments("point", StartOperation());
    m_operationFrame = frame;
    arguments.AddNumber("x", point.x / zoom - left);
    arguments.AddNumber("y", point.y / zoom - top);
    if (forms != nullptr) AddFormSearches(arguments, *forms);
    std::optional<FrameAtPoint> inner;
    const PageStatus status = BeginPlacing(arguments, count, position, state, &inner);
    if (status != PageStatus::kOk || !inner || m_pointFrames.size() >= kMaxFrameDepth) {
      m_box.inView =
          ViewBoxOf(m_box.rect ? InTopViewport(*m_box.rect, viewports) : std::nullopt, zoom);
      return status;
    }
    m_pointFrames.push_back(inner->step);
    frame.push_back(inner->step.index);
    viewports.push_back(inner->viewport);
    left += inner->viewport.left;
    top += inner->viewport.top;
  }
}

namespace {

// An answer's number member name, or nullopt when it is none or too far out to be a place.
std::optional<double> NumberOf(const JsonValue& object, const char* name) {
  const JsonValue* member = object.Find(name);
  if (member == nullptr || member->kind != JsonValue::Kind::kNumber ||
      std::fabs(member->number) > 1e6) {
    return std::nullopt;
  }
  return member->number;
}

// A rectangle of the viewport as it travels, [left, top, width, height]; nullopt for another
// value (null: none shows).
std::optional<PageRect> PageRectOf(const JsonValue* rect) {
  if (rect == nullptr || !rect->IsArray() || rect->items.size() != 4 ||
      !std::all_of(rect->items.begin(), rect->items.end(), [](const JsonValue& n) {
        return n.kind == JsonValue::Kind::kNumber && n.number >= 0 && n.number < 1e6;
      })) {
    return std::nullopt;
  }
  return PageRect{rect->items[0].number, rect->items[1].number, rect->items[2].number,
                  rect->items[3].number};
}

// A frame's viewport as frameViewportOf of browser/bridge/frames.js gives it.
std::optional<FrameViewport> FrameViewportOf(const JsonValue& viewport) {
  const std::optional<double> left = NumberOf(viewport, "left"), top = NumberOf(viewport, "top");
  if (!left || !top) return std::nullopt;
  return FrameViewport{*left, *top, PageRectOf(viewport.Find("shown"))};
}

// A frame element as the bridge describes it: {"index", "tagName", "rank"}.
std::optional<FrameStep> FrameStepOf(const JsonValue& frame) {
  const JsonValue* tagName = frame.Find("tagName");
  const auto index = NumberOf(frame, "index"), rank = NumberOf(frame, "rank");
  if (!index || *index < 0 || !rank || *rank < 0 || tagName == nullptr || !tagName->IsString()) {
    return std::nullopt;
  }
  return FrameStep{static_cast<int>(*index), tagName->text, static_cast<int>(*rank)};
}

// When the listener noted a change (see recorder.js), or 0 when the answer does not say.
double TimeOf(const JsonValue& change) {
  const JsonValue* time = change.Find("time");
  return time != nullptr && time->kind == JsonValue::Kind::kNumber ? time->number : 0;
}
}  // namespace

// The answer's "frame": the frame element at the point, whose frame the lookup goes on in.
std::optional<CPageBridge::FrameAtPoint> CPageBridge::FrameAtPointOf(const JsonValue& answer) {
  const JsonValue* frame = answer.Find("frame");
  const std::optional<FrameStep> step = frame != nullptr ? FrameStepOf(*frame) : std::nullopt;
  if (!step) return std::nullopt;
  const std::optional<FrameViewport> viewport = FrameViewportOf(*frame);
  if (!viewport) return std::nullopt;
  return FrameAtPoint{*step, *viewport};
}

ElementBox CPageBridge::LastElementBox() {
  if (!m_box.inView) m_box.inView = ViewBoxOf(LastBoxInTopViewport(), PageZoom());
  return *m_box.inView;
}

// The frames' places are asked for from the innermost up, and no more once the box is cut away.
std::optional<PageRect> CPageBridge::LastBoxInTopViewport() {
  std::optional<PageRect> box = m_box.rect;
  for (FramePath frame = m_box.frame; box && !frame.empty(); frame.pop_back()) {
    const std::optional<FrameViewport> viewport = ViewportOfFrame(frame);
    box = viewport ? InParentViewport(*box, *viewport) : std::nullopt;
  }
  return box;
}

std::optional<FrameViewport> CPageBridge::ViewportOfFrame(const FramePath& frame) {
  if (Busy()) return std::nullopt;
  CArguments arguments("frameViewport", m_nOperationId);
  arguments.AddInteger("index", frame.back());
  JsonValue answer;
  const FramePath parent(frame.begin(), frame.end() - 1);
  if (CallIn(parent, arguments, &answer) != Outcome::kAnswered) return std::nullopt;
  const JsonValue* viewport = answer.Find("viewport");
  return viewport != nullptr ? FrameViewportOf(*viewport) : std::nullopt;
}

namespace {

// The position that an answer's member "position" gives in a list of count, or -1.
int PositionIn(const JsonValue& placed, int count) {
  const JsonValue* at = placed.Find("position");
  if (at == nullptr || at->kind != JsonValue::Kind::kNumber || at->number < 0 ||
      at->number >= count) {
    return -1;
  }
  return static_cast<int>(at->number);
}

}  // namespace

// One document that a take of the changes asks, and what it asks there.
struct CPageBridge::ChangesVisit {
  FramePath path;
  std::vector<FrameStep> steps;  // from the top document down to it
  double left = 0, top = 0;      // where its viewport begins in the top one, in page coordinates
  bool pressHere = false;        // the press's point (for a key, the focus) lies in its viewport
  bool focusHere = false;        // its document holds the focus
};

// A change as its document's answer gave it, with when it was noted there.
struct CPageBridge::TimedChange {
  double time;
  Change change;
};

// The top document is asked first; a frame below it only when a change was noted there (each
// frame above it is asked for the frame element that leads there), or when the press or the
// focus lies in it: one call per document, and the changes of all of them are put in the order
// in which they were noted.
PageStatus CPageBridge::BeginOperationAtChanges(const std::optional<ViewPoint>& press,
                                                std::vector<Change>* changes, Pressed* pressed,
                                                PressTarget target, const LineSearches* forms) {
  changes->clear();
  if (pressed != nullptr) *pressed = Pressed();
  StartOperation();
  // A frame that tells of a change while the take runs is asked at the next one.
  std::set<FramePath> noted;
  for (auto frame = m_notedFrames.begin(); frame != m_notedFrames.end();) {
    const bool ready = m_frames->Ready(FrameText(*frame));
    if (ready) noted.insert(*frame);
    frame = ready ? m_notedFrames.erase(frame) : std::next(frame);
  }
  std::vector<ChangesVisit> visits{ChangesVisit{{}, {}, 0, 0, true, true}};
  std::vector<TimedChange> taken;
  for (size_t i = 0; i < visits.size(); ++i) {
    const ChangesVisit visit = visits[i];  // a copy: the visits grow meanwhile
    const PageStatus status =
        TakeChangesIn(visit, press, pressed, target, forms, noted, &visits, &taken);
    if (i == 0 && status != PageStatus::kOk) {
      m_notedFrames.insert(noted.begin(), noted.end());
      return status;
    }
  }
  std::stable_sort(taken.begin(), taken.end(),
                   [](const TimedChange& a, const TimedChange& b) { return a.time < b.time; });
  for (TimedChange& change : taken) changes->push_back(std::move(change.change));
  return PageStatus::kOk;
}

namespace {

// Whether frame is the frame at path or one inside it.
bool IsAtOrBelow(const FramePath& frame, const FramePath& path) {
  return frame.size() >= path.size() && std::equal(path.begin(), path.end(), frame.begin());
}

// The indices of the frames of the window at path on the way down to the frames of noted.
std::vector<std::string> FramesOnTheWay(const FramePath& path, const std::set<FramePath>& noted) {
  std::set<int> indices;
  for (const FramePath& frame : noted) {
    if (frame.size() > path.size() && IsAtOrBelow(frame, path)) indices.insert(frame[path.size()]);
  }
  std::vector<std::string> texts;
  for (const int index : indices) texts.push_back(std::to_string(index));
  return texts;
}

}  // namespace

PageStatus CPageBridge::TakeChangesIn(const ChangesVisit& visit,
                                      const std::optional<ViewPoint>& press, Pressed* pressed,
                                      PressTarget target, const LineSearches* forms,
                                      const std::set<FramePath>& noted,
                                      std::vector<ChangesVisit>* visits,
                                      std::vector<TimedChange>* taken) {
  CArguments arguments("takeChanges", m_nOperationId);
  m_operationFrame = visit.path;
  m_notedFrames.erase(visit.path);
  if (press) {
    const double zoom = PageZoom();
    arguments.AddInteger("press", 1);
    arguments.AddNumber("x", press->x / zoom - visit.left);
    arguments.AddNumber("y", press->y / zoom - visit.top);
  }
  if (!visit.pressHere) arguments.AddInteger("away", 1);
  if (!visit.focusHere) arguments.AddInteger("blurred", 1);
  if (pressed != nullptr && visit.pressHere) arguments.AddInteger("pressed", 1);
  if (target == PressTarget::kFocused) arguments.AddInteger("focused", 1);
  const std::vector<std::string> onTheWay = FramesOnTheWay(visit.path, noted);
  if (!onTheWay.empty()) arguments.AddTexts("describe", onTheWay);
  if (forms != nullptr) AddFormSearches(arguments, *forms);
  TakenList list;
  const PageStatus status = TakeList(arguments, &list);
  if (status != PageStatus::kOk) return status;
  const JsonValue* notes = list.answer.Find("changes");
  std::vector<std::string> texts;
  if (notes == nullptr || !notes->IsArray() ||
      !TakeTexts(list.answer, list.joined, list.count * kPropertyFields.size(), &texts)) {
    return PageStatus::kNoDocument;
  }
  const int first =
      m_listDocuments.empty() ? 0 : m_listDocuments.back().first + m_listDocuments.back().count;
  m_listDocuments.push_back({visit.path, first, list.count});
  const auto place = [&](const JsonValue& placed) {
    const int position = PositionIn(placed, list.count);
    return position < 0 ? -1 : first + position;
  };
  for (int position = 0; position < list.count; ++position) {
    const auto ownTexts =
        texts.begin() + static_cast<std::ptrdiff_t>(position * kPropertyFields.size());
    std::vector<std::string> own(std::make_move_iterator(ownTexts),
                                 std::make_move_iterator(ownTexts + kPropertyFields.size()));
    m_readAlls.push_back(LastReadAll{m_nOperationId, first + position, PropertiesOf(own)});
  }
  KeepRanks(list.answer, list.count, first);
  for (const JsonValue& change : notes->items) {
    const JsonValue* notRecorded = change.Find("notRecorded");
    taken->push_back({TimeOf(change),
                      {place(change), StateOf(change),
                       notRecorded != nullptr && notRecorded->IsString() ? notRecorded->text : "",
                       visit.steps}});
  }
  const JsonValue* atPoint = list.answer.Find("pressed");
  if (pressed != nullptr && visit.pressHere && atPoint != nullptr) {
    *pressed = {place(*atPoint), StateOf(*atPoint), visit.steps};
    KeepBox(list.answer);
  }
  AddFramesBelow(visit, list.answer, noted, visits);
  return PageStatus::kOk;
}

// The frames of the answer's document that the take goes on in: the one at the press's point
// (or that holds the element focused for a key), the one that holds the focus, and those on the
// way to the frames of noted.
void CPageBridge::AddFramesBelow(const ChangesVisit& visit, const JsonValue& answer,
                                 const std::set<FramePath>& noted,
                                 std::vector<ChangesVisit>* visits) {
  if (visit.path.size() >= kMaxFrameDepth) return;
  const auto below = [&](const FrameStep& step) -> ChangesVisit& {
    FramePath path = visit.path;
    path.push_back(step.index);
    for (ChangesVisit& known : *visits) {
      if (known.path == path) return known;
    }
    std::vector<FrameStep> steps = visit.steps;
    steps.push_back(step);
    return visits->emplace_back(ChangesVisit{std::move(path), std::move(steps)});
  };
  if (const std::optional<FrameAtPoint> inner = FrameAtPointOf(answer)) {
    ChangesVisit& next = below(inner->step);
    next.pressHere = true;
    next.left = visit.left + inner->viewport.left;
    next.top = visit.top + inner->viewport.top;
  }
  const JsonValue* focusFrame = answer.Find("focusFrame");
  if (const auto step = focusFrame != nullptr ? FrameStepOf(*focusFrame) : std::nullopt) {
    below(*step).focusHere = true;
  }
  const JsonValue* described = answer.Find("described");
  if (described == nullptr || !described->IsArray()) return;
  for (const JsonValue& frame : described->items) {
    const std::optional<FrameStep> step = FrameStepOf(frame);
    if (!step) continue;
    FramePath path = visit.path;
    path.push_back(step->index);
    if (std::any_of(noted.begin(), noted.end(),
                    [&](const FramePath& notedFrame) { return IsAtOrBelow(notedFrame, path); })) {
      below(*step);
    }
  }
}

// In the operation of the user's changes, whose list spans the documents of several frames, a
// call for the element at position goes to its frame's document, with its position there.
int CPageBridge::RouteToDocument(int position) {
  for (const ListDocument& document : m_listDocuments) {
    if (position >= document.first && position < document.first + document.count) {
      m_operationFrame = document.frame;
      return position - document.first;
    }
  }
  return position;
}

void CPageBridge::ForgetUserChanges() {
  if (Busy() || !HasDocument()) return;
  StartOperation();
  std::set<FramePath> frames = std::exchange(m_notedFrames, {});
  frames.insert(FramePath{});
  for (const FramePath& frame : frames) {
    if (!frame.empty() && !m_frames->Ready(FrameText(frame))) continue;
    CArguments arguments("forgetChanges", m_nOperationId);
    m_operationFrame = frame;
    JsonValue answer;
    Call(arguments, &answer);
  }
}

// The answer's state comes with a position of -1 too: the change of an element that the
// document no longer holds.
PageStatus CPageBridge::BeginPlacing(CArguments& arguments, int* count, int* position,
                                     ElementState* state, std::optional<FrameAtPoint>* frame) {
  *count = 0;
  *position = -1;
  *state = ElementState();
  TakenList list;
  const PageStatus status = TakeList(arguments, &list);
  if (status != PageStatus::kOk) return status;
  *frame = FrameAtPointOf(list.answer);
  const JsonValue* at = list.answer.Find("position");
  if (at == nullptr || at->kind != JsonValue::Kind::kNumber) return PageStatus::kNoDocument;
  *count = list.count;
  *state = StateOf(list.answer);
  std::vector<std::string> texts;
  if (at->number < 0 || at->number >= *count ||
      !TakeTexts(list.answer, list.joined, kPropertyFields.size(), &texts)) {
    return PageStatus::kOk;  // no element there, or none that the list holds
  }
  *position = static_cast<int>(at->number);
  m_readAlls.push_back(LastReadAll{m_nOperationId, *position, PropertiesOf(texts)});
  KeepRanks(list.answer, *count, 0);
  KeepBox(list.answer);
  return PageStatus::kOk;
}

double CPageBridge::PageZoom() const {
  WebKitSettings* settings = webkit_web_view_get_settings(m_view);
  return webkit_settings_get_zoom_text_only(settings) ? 1.0
                                                      : webkit_web_view_get_zoom_level(m_view);
}

// The box travels as [left, top, width, height] in the page's coordinates of the viewport of the
// document that holds the operation's list.
void CPageBridge::KeepBox(const JsonValue& answer) {
  m_box = KeptBox{PageRectOf(answer.Find("box")), m_operationFrame, std::nullopt};
}

void CPageBridge::EndOperation() {
  m_readAlls.clear();
  m_listDocuments.clear();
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
  const PageStatus status = PageStatusOf(StatusOf(answer));
  if (status == PageStatus::kGone) return status;
  if (!count) count = SizeOf(answer, "count");
  if (status != PageStatus::kOk || !count || !TakeTexts(answer, joined, *count, texts)) {
    texts->clear();
    return PageStatus::kNoDocument;
  }
  return PageStatus::kOk;
}

// Nothing is done to the page between the operation's last reading of all the properties and
// a read of one of them for the same element, so that reading's text is the answer.
bool CPageBridge::AnswerFromLastReadAll(const std::string& name, const std::vector<int>& positions,
                                        std::vector<std::string>* texts) {
  const ElementProperties* known = positions.size() == 1 ? ReadBefore(positions.front()) : nullptr;
  if (known == nullptr) return false;
  const PropertyField* field = FindPropertyField(name);
  texts->assign(1, field != nullptr ? known->*field->member : std::string());
  return true;
}

const ElementProperties* CPageBridge::ReadBefore(int position) {
  if (Busy()) return nullptr;
  for (const LastReadAll& read : m_readAlls) {
    if (read.operationId == m_nOperationId && read.position == position) return &read.properties;
  }
  return nullptr;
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
  if (const ElementProperties* known = ReadBefore(position)) {
    *properties = *known;
    return PageStatus::kOk;
  }
  CArguments arguments("readAll", m_nOperationId);
  arguments.AddInteger("position", RouteToDocument(position));
  JsonValue header;
  std::vector<std::string> texts;
  const PageStatus status = ReadTexts(arguments, kPropertyFields.size(), &texts, &header);
  if (status != PageStatus::kOk) return status;
  *properties = PropertiesOf(texts);
  std::erase_if(m_readAlls,
                [position](const LastReadAll& read) { return read.position == position; });
  m_readAlls.push_back(LastReadAll{m_nOperationId, position, *properties});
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

std::optional<CPageBridge::SeenInput> CPageBridge::InputCount(InputSeen seen) {
  CArguments arguments(seen == InputSeen::kKeyRelease ? "keysReleased" : "pointerMoves",
                       m_nOperationId);
  JsonValue answer;
  if (Call(arguments, &answer) != Outcome::kAnswered) return std::nullopt;
  const std::optional<size_t> count = SizeOf(answer, "count");
  if (!count) return std::nullopt;
  const JsonValue* at = answer.Find("at");
  return SeenInput{*count, at != nullptr && at->IsString() ? at->text : std::string()};
}

// WebKit hands input to the page in its own time (after its input method has seen a key): the
// page has handled it once it tells of one more (at the place sent to, for a motion), or of
// another count (a new document), or has asked for a navigation, or the view has begun to load.
bool CPageBridge::SendInput(InputSeen seen, const std::function<void()>& send,
                            const std::string& at) {
  // A motion that the page has not seen at its place after this long is sent again: the view can
  // lose one while the page is busy with its own (a scroll moves the page's pointer too).
  constexpr gint64 kResendUs = 250 * 1000;
  const std::optional<SeenInput> before = InputCount(seen);
  m_bNavigationAsked = false;
  send();
  const gint64 deadline = g_get_monotonic_time() + gint64{m_nTimeoutMs} * 1000;
  gint64 resendAt = g_get_monotonic_time() + kResendUs;
  bool handled = !before;  // a page that tells nothing cannot be waited for
  while (!handled && !m_bNavigationAsked && !Busy() && g_get_monotonic_time() < deadline) {
    const std::optional<SeenInput> now = InputCount(seen);
    handled = !now || (now->count != before->count && (at.empty() || now->at == at));
    if (!handled && !at.empty() && g_get_monotonic_time() >= resendAt) {
      send();
      resendAt = g_get_monotonic_time() + kResendUs;
    }
  }
  AwaitAskedNavigation();
  return handled || m_bNavigationAsked || Busy();
}

PageStatus CPageBridge::ReadAllThenAct(int position, const PageAction& action,
                                       ElementProperties* properties, ActionStatus* outcome) {
  const char* const name = ActionName(action.kind);
  if (name == nullptr) return ReadAll(position, properties);
  *properties = ElementProperties();
  CArguments arguments("readAll", m_nOperationId);
  arguments.AddInteger("position", position);
  arguments.AddAction(name);
  arguments.AddInteger("index", OptionNumber(action.index));
  arguments.AddText("value", action.value);
  arguments.AddTexts("seen", SeenPairs(action.seen));
  m_bNavigationAsked = false;
  m_readAlls.clear();
  JsonValue header;
  std::vector<std::string> texts;
  const PageStatus status = ReadTexts(arguments, kPropertyFields.size(), &texts, &header);
  // Busy here means that the call was made and not answered: the page may have done the action,
  // so it counts as done, never as busy.
  if (status == PageStatus::kBusy) *outcome = ActionStatus::kUnanswered;
  if (status != PageStatus::kOk) return status;
  *properties = PropertiesOf(texts);
  KeepBox(header);
  *outcome = ActedOf(header);
  return PageStatus::kOk;
}

// A page still busy with an earlier call would take an action and not answer: it would count as
// done while the page has not even begun it. After a call that went unanswered, a ping makes sure
// that the page answers again before an action is sent.
bool CPageBridge::AnswersAgain() {
  if (!m_bLastCallUnanswered) return true;
  CArguments arguments("ping", m_nOperationId);
  JsonValue answer;
  return Call(arguments, &answer) == Outcome::kAnswered;
}

ActionStatus CPageBridge::ActedOf(const JsonValue& header) {
  AwaitAskedNavigation();
  const JsonValue* acted = header.Find("acted");
  const ActionStatus status =
      ActionStatusOf(acted != nullptr && acted->IsString() ? acted->text : "");
  if (status == ActionStatus::kNotFocusable) return FocusThroughTop(header);
  return status == ActionStatus::kDone ? EnterFrameOf(header) : status;
}

// Two more calls, made only for a focus that a frame of another origin refused: the top
// document's bridge posts the token to the frame, whose bridge then tells whether its listener
// gave the element the focus.
ActionStatus CPageBridge::FocusThroughTop(const JsonValue& header) {
  const JsonValue* token = header.Find("focusToken");
  if (token == nullptr || !token->IsString() || m_operationFrame.empty()) {
    return ActionStatus::kNotFocusable;
  }
  std::vector<std::string> path;
  for (int index : m_operationFrame) path.push_back(std::to_string(index));
  CArguments post("postFocus", m_nOperationId);
  post.AddTexts("describe", path);
  post.AddText("value", token->text);
  JsonValue answer;
  if (CallIn({}, post, &answer) != Outcome::kAnswered ||
      PageStatusOf(StatusOf(answer)) != PageStatus::kOk) {
    return ActionStatus::kNotFocusable;
  }
  CArguments await("awaitFocus", m_nOperationId);
  await.AddText("value", token->text);
  if (Call(await, &answer) != Outcome::kAnswered) return ActionStatus::kNotFocusable;
  const JsonValue* acted = answer.Find("acted");
  return ActionStatusOf(acted != nullptr && acted->IsString() ? acted->text : "");
}

// An answer with "frame" is that of a frame element chosen: its frame's index in the frames of
// the window searched. An answer without it chose none.
ActionStatus CPageBridge::EnterFrameOf(const JsonValue& header) {
  const JsonValue* frame = header.Find("frame");
  if (frame == nullptr) return ActionStatus::kDone;
  if (frame->kind != JsonValue::Kind::kNumber || frame->number < 0 || frame->number > 1e6) {
    return ActionStatus::kFailed;
  }
  m_framePath = m_operationFrame;
  m_framePath.push_back(static_cast<int>(frame->number));
  return ActionStatus::kDone;
}

void CPageBridge::AddSearch(CArguments& arguments, const ParsedCommand& command,
                            bool trimProperty) {
  arguments.AddTexts("conditions", ConditionTriples(command));
  const Condition* narrowing = NarrowingCondition(command);
  arguments.AddInteger("narrowAt",
                       narrowing != nullptr ? narrowing - command.conditions.data() : -1);
  arguments.AddInteger("trim", trimProperty ? 1 : 0);
}

void CPageBridge::AddFormSearches(CArguments& arguments, LineSearches searches) {
  arguments.AddInteger("forms", 1);
  arguments.AddInteger("formsTrim", searches.trimmed ? 1 : 0);
  arguments.AddInteger("formsBoth", searches.alsoUntrimmed ? 1 : 0);
}

namespace {

// The texts of an answer's array, or nullopt when it is none or holds another value.
std::optional<std::vector<std::string>> TextsOfArray(const JsonValue* array) {
  if (array == nullptr || !array->IsArray()) return std::nullopt;
  std::vector<std::string> texts;
  for (const JsonValue& item : array->items) {
    if (!item.IsString()) return std::nullopt;
    texts.push_back(item.text);
  }
  return texts;
}

}  // namespace

// Each of "ranks" is {position, conditions, trim, rank, followed}; one that is not is left out,
// and its form is ranked when RankOf asks for it.
void CPageBridge::KeepRanks(const JsonValue& answer, int count, int first) {
  const JsonValue* ranks = answer.Find("ranks");
  if (ranks == nullptr || !ranks->IsArray()) return;
  for (const JsonValue& ranked : ranks->items) {
    const int position = PositionIn(ranked, count);
    const std::optional<std::vector<std::string>> conditions =
        TextsOfArray(ranked.Find("conditions"));
    const JsonValue* trim = ranked.Find("trim");
    const JsonValue* rank = ranked.Find("rank");
    const JsonValue* followed = ranked.Find("followed");
    if (position < 0 || !conditions || conditions->size() % 3 != 0 ||
        conditions->size() > 3 * kMaxConditions || trim == nullptr ||
        trim->kind != JsonValue::Kind::kNumber || rank == nullptr ||
        rank->kind != JsonValue::Kind::kNumber || rank->number < -1 || rank->number > 1e9 ||
        rank->number != std::floor(rank->number) || followed == nullptr ||
        followed->kind != JsonValue::Kind::kBoolean) {
      continue;
    }
    m_rankedAhead.push_back({first + position, *conditions, trim->number == 1,
                             static_cast<int>(rank->number), followed->boolean});
    if (std::find(m_formsRankedAt.begin(), m_formsRankedAt.end(), first + position) ==
        m_formsRankedAt.end()) {
      m_formsRankedAt.push_back(first + position);
    }
  }
}

const CPageBridge::RankedAhead* CPageBridge::RankedBefore(
    int position, const std::vector<std::string>& conditions, bool trimmed) const {
  for (const RankedAhead& ranked : m_rankedAhead) {
    if (ranked.position == position && ranked.trimmed == trimmed &&
        ranked.conditions == conditions) {
      return &ranked;
    }
  }
  return nullptr;
}

PageStatus CPageBridge::RankForms(int position, const ElementChanges& changes,
                                  LineSearches searches) {
  if (std::find(m_formsRankedAt.begin(), m_formsRankedAt.end(), position) !=
      m_formsRankedAt.end()) {
    return PageStatus::kOk;
  }
  if (!HasDocument()) return PageStatus::kNoDocument;
  CArguments arguments("rankForms", m_nOperationId);
  const int inDocument = RouteToDocument(position);
  arguments.AddInteger("position", inDocument);
  arguments.AddTexts("changed", changes.changedProperties);
  arguments.AddTexts("hover", changes.hoverClasses);
  AddFormSearches(arguments, searches);
  JsonValue header;
  const Outcome outcome = Call(arguments, &header);
  if (outcome == Outcome::kBusy) return PageStatus::kBusy;
  const PageStatus status =
      outcome == Outcome::kAnswered ? PageStatusOf(StatusOf(header)) : PageStatus::kNoDocument;
  const std::optional<size_t> count = SizeOf(header, "count");
  if (status != PageStatus::kOk || !count) {
    return status != PageStatus::kOk ? status : PageStatus::kNoDocument;
  }
  KeepRanks(header, static_cast<int>(std::min<size_t>(*count, INT_MAX)), position - inDocument);
  return PageStatus::kOk;
}

PageStatus CPageBridge::RankOf(int position, const ParsedCommand& command, bool trimProperty,
                               int* rank, bool* followed) {
  *rank = -1;
  *followed = false;
  if (const RankedAhead* ranked = RankedBefore(position, ConditionTriples(command), trimProperty)) {
    *rank = ranked->rank;
    *followed = ranked->followed;
    return PageStatus::kOk;
  }
  if (!HasDocument()) return PageStatus::kNoDocument;
  CArguments arguments("rank", m_nOperationId);
  arguments.AddInteger("position", RouteToDocument(position));
  AddSearch(arguments, command, trimProperty);
  JsonValue header;
  const Outcome outcome = Call(arguments, &header);
  if (outcome == Outcome::kBusy) return PageStatus::kBusy;
  const PageStatus status =
      outcome == Outcome::kAnswered ? PageStatusOf(StatusOf(header)) : PageStatus::kNoDocument;
  if (status != PageStatus::kOk) return status;
  const JsonValue* answered = header.Find("rank");
  const JsonValue* after = header.Find("followed");
  if (answered == nullptr || answered->kind != JsonValue::Kind::kNumber || answered->number < -1 ||
      answered->number > 1e9 || after == nullptr || after->kind != JsonValue::Kind::kBoolean) {
    return PageStatus::kNoDocument;
  }
  *rank = static_cast<int>(answered->number);
  *followed = after->boolean;
  return PageStatus::kOk;
}

PageStatus CPageBridge::FindAndAct(const ParsedCommand& command, bool trimProperty,
                                   const PageAction& action, FoundElement* found) {
  *found = FoundElement();
  if (Busy()) return PageStatus::kBusy;
  if (!HasDocument()) return PageStatus::kNoDocument;
  const char* const then = ActionName(action.kind);
  if (then != nullptr && !AnswersAgain()) return PageStatus::kBusy;
  CArguments arguments("findAndAct", StartOperation());
  AddSearch(arguments, command, trimProperty);
  arguments.AddInteger("ordinal", std::max(command.ordinal, 0));
  if (then != nullptr) {
    arguments.AddAction(then);
    arguments.AddInteger("index", OptionNumber(action.index));
    arguments.AddText("value", action.value);
  }
  m_bNavigationAsked = false;
  JsonValue header;
  std::optional<std::string> joined;
  const Outcome outcome = Call(arguments, &header, &joined);
  // A call that carries an action and was not answered may have done it: never busy then.
  if (outcome == Outcome::kBusy && then != nullptr) found->acted = ActionStatus::kUnanswered;
  if (outcome == Outcome::kBusy) return PageStatus::kBusy;
  const PageStatus status =
      outcome == Outcome::kAnswered ? PageStatusOf(StatusOf(header)) : PageStatus::kNoDocument;
  const JsonValue* at = header.Find("position");
  if (status != PageStatus::kOk || at == nullptr || at->kind != JsonValue::Kind::kNumber) {
    return status != PageStatus::kOk ? status : PageStatus::kNoDocument;
  }
  if (at->number != 0) return PageStatus::kOk;  // none meets the conditions
  std::vector<std::string> texts;
  if (!TakeTexts(header, joined, kPropertyFields.size(), &texts)) return PageStatus::kNoDocument;
  found->result = FoundElement::Result::kFound;
  found->position = 0;
  found->properties = PropertiesOf(texts);
  KeepBox(header);
  if (then != nullptr) {
    found->acted = ActedOf(header);
  } else {
    m_readAlls.assign(1, LastReadAll{m_nOperationId, 0, found->properties});
  }
  return PageStatus::kOk;
}
