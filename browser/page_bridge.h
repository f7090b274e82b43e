#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/page.h"

typedef struct _WebKitWebView WebKitWebView;
struct JsonValue;

// The page of a WebKitWebView as the engine sees it. Every call runs the fixed script
// browser/bridge.js in the isolated script world "velmora" with its arguments passed as values,
// and waits for its JSON answer by iterating the default GLib main context (where WebKit
// delivers the answer), so other events of the program are handled meanwhile. An answer that
// does not come within the time-out counts as busy; the abandoned call is cancelled and its late
// answer dropped.
//
// The element list of an operation holds the elements themselves: one that the page removes
// from its document afterwards can still be read and acted on until the operation ends. The list
// is lost when the page navigates (kGone). A position outside the list reads as the empty text,
// and an action on it fails.
//
// The view holds no document before its first load; a document that is neither HTML nor XHTML
// (an XML or SVG document) counts as none as well.
class CPageBridge : public IPage {
 public:
  static constexpr int kDefaultTimeoutMs = 3000;

  // The view is not owned and must outlive the bridge.
  explicit CPageBridge(WebKitWebView* view);

  // How long a call waits for the page's answer; at least 1 ms.
  void SetTimeoutMs(int timeoutMs);
  // The number of calls made on the page so far.
  int RoundTrips() const { return m_nRoundTrips; }

  bool Busy() override;
  PageStatus BeginOperation(int* count) override;
  PageStatus ReadProperty(const std::string& name, const std::vector<int>& positions,
                          std::vector<std::string>* texts) override;
  PageStatus ReadAll(int position, ElementProperties* properties) override;
  ActionStatus Click(int position) override;
  ActionStatus SelectIndex(int position, long index) override;
  ActionStatus SetValue(int position, const std::string& value) override;
  PageStatus ElementAtPoint(int x, int y, bool* found) override;
  // Does not wait for the page: the list is dropped before any later call of the page runs.
  void EndOperation() override;

 private:
  class CArguments;
  enum class Outcome { kAnswered, kTimedOut, kFailed };

  bool HasDocument() const;
  Outcome Call(CArguments& arguments, JsonValue* answer);
  void CallWithoutWaiting(CArguments& arguments);
  PageStatus TakeList(CArguments& arguments, JsonValue* answer);
  PageStatus ReadTexts(CArguments& arguments, size_t count, std::vector<std::string>* texts);
  ActionStatus Act(CArguments& arguments);

  WebKitWebView* m_view;
  int m_nTimeoutMs = kDefaultTimeoutMs;
  int m_nRoundTrips = 0;
  int64_t m_nOperationId = 0;
};
