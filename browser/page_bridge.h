#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/frame_viewport.h"
#include "engine/page.h"
#include "engine/point_lookup.h"
#include "engine/user_changes.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserScript WebKitUserScript;
struct JsonValue;
class CFrameChannel;
struct ScriptValue;
typedef struct _GVariant GVariant;

// The page of a WebKitWebView as the engine sees it: the operations of the page seams on the
// view. Every
// call runs the fixed script of browser/bridge/ in the isolated script world (CallInWorld of
// browser/world_call.h, which iterates the default GLib main context while it waits, so other
// events of the program are handled meanwhile), with its arguments and answer in the wire form
// of browser/bridge_codec.h. An answer that does not come within the time-out (a longer one for a
// call that carries an action) counts as busy; the abandoned call is cancelled and its late answer
// dropped.
//
// The element list of an operation holds the elements themselves: one that the page removes
// from its document afterwards can still be read and acted on until the operation ends. The list
// is lost when the page navigates (kGone). A position outside the list reads as the empty text,
// and an action on it fails. A list that BeginOperationReading took only in part is completed by
// ReadRest from the document as it is then.
//
// Calls are few: the first condition's property is read in the call that takes the list, the
// properties of the element at a point come with it, and an action is done in the call that
// reads the element's properties (ReadAllThenAct). A read of one property of the element
// whose properties the operation read last is answered from them, without a call. An
// operation ends without a call (see EndOperation).
//
// The view holds no document before its first load; a document that is neither HTML nor XHTML
// (an XML or SVG document) counts as none as well.
//
// The page counts as busy while the view loads, and from the end of its web process (a crash)
// until a load has finished again. An action whose page asks for a navigation returns only once
// the view has started that load, so that the next call finds the view busy.
class CPageBridge : public IPage, public IPointLookup, public IUserChanges {
 public:
  static constexpr int kDefaultTimeoutMs = 3000;
  // A call that carries an action waits longer: once the action is sent there is nothing else
  // to do but learn its outcome, and the answer may come only after the page has laid out and
  // drawn what the action changed (after a choice on a page of 1,000,000 elements, 2 to 7 s).
  // Before any action is sent, a page that went unanswered must answer a ping within
  // kDefaultTimeoutMs.
  static constexpr int kDefaultActionTimeoutMs = 15000;
  // How many frames deep the point lookup looks at most.
  static constexpr size_t kMaxFrameDepth = 16;

  // The view is not owned and must outlive the bridge.
  explicit CPageBridge(WebKitWebView* view);
  ~CPageBridge() override;
  CPageBridge(const CPageBridge&) = delete;
  CPageBridge& operator=(const CPageBridge&) = delete;

  // How long a call waits for the page's answer, one that carries an action as well; at least 1 ms.
  void SetTimeoutMs(int timeoutMs);
  // How long a call that carries an action waits for the page's answer; at least 1 ms.
  void SetActionTimeoutMs(int timeoutMs);
  // Called after each call made on the page, with the size in bytes of its answer's text (0 when
  // none came): what the benchmark and the tests count the round trips by.
  std::function<void(std::size_t answerBytes)> onCall;

  bool Busy() override;
  PageStatus BeginOperation(int* count) override;
  // Narrowed in an HTML document (not in XHTML, where the lookups are those of XML) by the
  // document's own lookups as the bridge's world has them: its elements of a class, with an id,
  // with the value in their id, class or title attribute.
  PageStatus BeginOperationReading(const Condition* narrowing, bool trimProperty,
                                   const std::string& name, int limit,
                                   std::vector<std::string>* texts, bool* more) override;
  PageStatus ReadRest(const std::string& name, int from, std::vector<std::string>* texts) override;
  PageStatus ReadProperty(const std::string& name, const std::vector<int>& positions,
                          std::vector<std::string>* texts) override;
  PageStatus ReadAll(int position, ElementProperties* properties) override;
  PageStatus ReadAllThenAct(int position, const PageAction& action, ElementProperties* properties,
                            ActionStatus* outcome) override;
  // One call of the world's own matcher (browser/bridge/matcher.js), narrowed as
  // BeginOperationReading narrows; the operation's list then holds the element found alone, at
  // position 0. Without an action, a read of one of its properties makes no other call. An
  // action follows a call that went unanswered only once a ping has been answered (busy
  // otherwise, nothing sent).
  PageStatus FindAndAct(const ParsedCommand& command, bool trimProperty, const PageAction& action,
                        FoundElement* found) override;
  // No call for a form that the page ranked ahead (RankForms, or the call that took the list).
  PageStatus RankOf(int position, const ParsedCommand& command, bool trimProperty, int* rank,
                    bool* followed) override;
  // The world builds the forms by the rules of engine/propose_command.cc from the texts it reads
  // (browser/bridge/proposal.js, held to the engine by browser/world_matcher_browser_test.cc)
  // and ranks them as RankOf does; a form that the world builds otherwise than the engine is only
  // ranked when RankOf asks for it.
  PageStatus RankForms(int position, const ElementChanges& changes, LineSearches searches) override;
  // One call, which also reads the element's properties and its box, and with forms ranks
  // the forms of a line for it.
  PageStatus BeginOperationAtPoint(ViewPoint point, int* count, int* position, ElementState* state,
                                   const LineSearches* forms) override;
  // Of BeginOperationAtPoint, ReadAll and ReadAllThenAct (and FindAndAct). The point lookup
  // learns where each frame's viewport lies on its way down; a box read otherwise in a frame
  // below the top document is placed at the first use, with one call to each parent document on
  // the way up (see ViewportOfFrame).
  ElementBox LastElementBox() override;
  std::vector<FrameStep> PointFrames() const override { return m_pointFrames; }
  // The changes are those that the recorder's listener, kept in every document of the view,
  // noted there (see browser/recorder.js). One call for the top document, and one for each frame
  // whose document noted a change, holds the press's point or the focus, or leads to such a frame;
  // ReadAll and RankOf of a position go to its element's frame.
  PageStatus BeginOperationAtChanges(const std::optional<ViewPoint>& press,
                                     std::vector<Change>* changes, Pressed* pressed,
                                     PressTarget target, const LineSearches* forms) override;
  int TopDocumentLoads() const override { return m_nTopDocumentLoads; }
  // One call for the top document and one for each frame that noted a change, made when the page
  // is ready.
  void ForgetUserChanges() override;
  void SetUserChangeListener(std::function<void()> listener) override {
    m_userChangeListener = std::move(listener);
  }
  // Makes no call: the list is out of reach at once, and the page lets go of it when the next
  // operation takes its own (or with the document).
  void EndOperation() override;
  // The calls of a frame below the top document go through its own bridge, in the same isolated
  // world of that frame's document, over the frame channel (browser/frame_channel.h); a frame
  // whose bridge is not ready (still loading, or gone) counts as busy once the time-out passes.
  FramePath CurrentFrame() const override { return m_framePath; }
  void ChooseTopFrame() override { m_framePath.clear(); }
  // Called when a load of the top document has made the top frame current again.
  std::function<void()> onTopFrameAgain;

  // What a piece of input is seen by: the page's count of key releases, or of pointer motions.
  enum class InputSeen { kKeyRelease, kPointerMotion };
  // Sends input to the view with send (a key, a pointer motion) and returns once the page has
  // handled it, as seen: the web process takes the input before the next call, and a navigation
  // that the input asked for (a form submitted with Enter) has begun, as after a click. A motion
  // counts only where it was sent to, at ("X,Y" on the screen): the page moves its pointer by
  // itself too, after a scroll, at the pointer's old place; a motion not seen there is sent again.
  // False when the page did not see the input within the call's time.
  bool SendInput(InputSeen seen, const std::function<void()>& send, const std::string& at = {});

 private:
  class CArguments;
  struct ViewSignals;  // the handlers of the view's signals
  // kBusy: no answer in time, or none because the web process ended.
  enum class Outcome { kAnswered, kBusy, kFailed };

  // The properties of an element, as the operation read them last.
  struct LastReadAll {
    int64_t operationId;
    int position;
    ElementProperties properties;
  };
  // The rank of the element at position among the matches of conditions (property, operator and
  // value of each), as the world answered it ahead.
  struct RankedAhead {
    int position;
    std::vector<std::string> conditions;
    bool trimmed;
    int rank;
    bool followed;
  };

  bool HasDocument() const;
  // View coordinates per page coordinate.
  double PageZoom() const;
  // Keeps the box that an answer carries for the element it read.
  void KeepBox(const JsonValue& answer);
  // joined receives the texts that follow the answer's JSON header, if it has them.
  // One call of the world with body and values, told to onCall.
  std::optional<ScriptValue> CallWorld(std::string_view body, GVariant* values, int timeoutMs);
  // One call of the bridge of the top document or of the current frame.
  std::optional<ScriptValue> CallTopDocument(CArguments& arguments, int timeoutMs);
  std::optional<ScriptValue> CallFrame(const FramePath& frame, CArguments& arguments,
                                       int timeoutMs);
  void TellCall(const std::optional<ScriptValue>& value);
  void OnTopDocumentCommitted();
  // A call of the bridge of the document that holds the operation's list; CallIn, of frame's.
  Outcome Call(CArguments& arguments, JsonValue* answer,
               std::optional<std::string>* joined = nullptr);
  Outcome CallIn(const FramePath& frame, CArguments& arguments, JsonValue* answer,
                 std::optional<std::string>* joined = nullptr);
  void AwaitAskedNavigation();
  // How many keys the page's document has seen released, or nullopt when it does not answer.
  // The page's count of the input seen (keys released, or pointer motions), and where the last
  // motion was.
  struct SeenInput {
    size_t count = 0;
    std::string at;
  };
  std::optional<SeenInput> InputCount(InputSeen seen);
  // Adds the conditions of command, the condition to narrow by and the trimming.
  static void AddSearch(CArguments& arguments, const ParsedCommand& command, bool trimProperty);
  // Asks the call to rank the forms of a line for its elements in searches.
  static void AddFormSearches(CArguments& arguments, LineSearches searches);
  // Keeps the ranks that an answer's "ranks" gives for the positions of a list of count.
  // The positions of that list begin at first in the operation's (see m_listDocuments).
  void KeepRanks(const JsonValue& answer, int count, int first);
  const RankedAhead* RankedBefore(int position, const std::vector<std::string>& conditions,
                                  bool trimmed) const;
  // Whether the page answers, asked only when the last call went unanswered.
  bool AnswersAgain();
  // The outcome of the action that an answer's "acted" names, after the navigation it asked for.
  ActionStatus ActedOf(const JsonValue& header);
  // Adds the frame that the answer of a frame element chosen names to the current frame.
  ActionStatus EnterFrameOf(const JsonValue& header);
  // The focus asked for again under the answer's "focusToken", through the top document's call
  // and its user gesture (see browser/frame_channel.js); kNotFocusable when it is not given.
  ActionStatus FocusThroughTop(const JsonValue& header);
  int64_t StartOperation();
  struct TakenList;  // the answer of a call that took the operation's list
  PageStatus TakeList(CArguments& arguments, TakenList* list);
  struct FrameAtPoint {
    FrameStep step;
    FrameViewport viewport;  // in the viewport of its parent
  };
  static std::optional<FrameAtPoint> FrameAtPointOf(const JsonValue& answer);
  struct ChangesVisit;
  struct TimedChange;
  // Takes the changes of the document of visit's frame into taken, and adds the frames inside it
  // that the take goes on in to visits.
  PageStatus TakeChangesIn(const ChangesVisit& visit, const std::optional<ViewPoint>& press,
                           Pressed* pressed, PressTarget target, const LineSearches* forms,
                           const std::set<FramePath>& noted, std::vector<ChangesVisit>* visits,
                           std::vector<TimedChange>* taken);
  void AddFramesBelow(const ChangesVisit& visit, const JsonValue& answer,
                      const std::set<FramePath>& noted, std::vector<ChangesVisit>* visits);
  int RouteToDocument(int position);
  // Takes the list with the element that the answer places in it, its position and its state;
  // frame receives the answer's frame element at the point, if it is one.
  PageStatus BeginPlacing(CArguments& arguments, int* count, int* position, ElementState* state,
                          std::optional<FrameAtPoint>* frame);
  // Where the viewport of frame (not the top document) lies in its parent's viewport now, as
  // the parent's bridge answers in one call; nullopt when it does not tell.
  std::optional<FrameViewport> ViewportOfFrame(const FramePath& frame);
  // The box read last in the top document's viewport, through the frames it was read in.
  std::optional<PageRect> LastBoxInTopViewport();
  PageStatus BeginWith(CArguments& arguments, int* count, std::vector<std::string>* texts,
                       bool* more = nullptr);
  // The properties of the element at position as the operation read them, or nullptr.
  const ElementProperties* ReadBefore(int position);
  bool AnswerFromLastReadAll(const std::string& name, const std::vector<int>& positions,
                             std::vector<std::string>* texts);
  // count: the texts expected, or nullopt for the number that the answer's "count" gives; header,
  // when given, receives the answer's JSON header.
  PageStatus ReadTexts(CArguments& arguments, std::optional<size_t> count,
                       std::vector<std::string>* texts, JsonValue* header = nullptr);

  WebKitWebView* m_view;
  WebKitUserScript* m_keptBridge;  // keeps the bridge script in each new document of the view
  WebKitUserScript* m_shadowHook;  // browser/shadow_hook.js in the page's own world
  int m_nTimeoutMs = kDefaultTimeoutMs;
  int m_nActionTimeoutMs = kDefaultActionTimeoutMs;
  std::function<void()> m_userChangeListener;
  int64_t m_nOperationId = 0;
  std::vector<LastReadAll> m_readAlls;     // of the running operation
  std::vector<RankedAhead> m_rankedAhead;  // of the running operation
  std::vector<int> m_formsRankedAt;        // the positions whose forms the world ranked
  // The box read last, in the viewport of the document it was read in.
  struct KeptBox {
    std::optional<PageRect> rect;
    FramePath frame;                   // that document's frame
    std::optional<ElementBox> inView;  // once placed in the view
  };
  KeptBox m_box;
  bool m_bNavigationAsked = false;  // the page asked for a navigation since the action began
  bool m_bWebProcessGone = false;
  bool m_bLastCallUnanswered = false;  // the last call got no answer in time
  std::unique_ptr<CFrameChannel> m_frames;
  FramePath m_framePath;
  FramePath m_operationFrame;  // the frame whose document holds the running operation's list
  std::vector<FrameStep> m_pointFrames;  // of the last BeginOperationAtPoint
  // The documents whose lists make up the running operation's list, one after the other, when
  // they are several (that of the user's changes): the frame, where its elements begin in the
  // operation's list, and how many there are.
  struct ListDocument {
    FramePath frame;
    int first;
    int count;
  };
  std::vector<ListDocument> m_listDocuments;
  std::set<FramePath> m_notedFrames;  // the frames below the top whose documents noted changes
  int m_nTopDocumentLoads = 0;
};
