#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "browser/page_bridge.h"
#include "engine/view_control.h"

// The view's input for the verbs that act through it. The keys of "press": each is delivered to the
// view's widget as the keyboard delivers it, a press and a release, so that WebKit hands it to the
// page's focused element and the page does what the key does by default. The keys go to the view
// itself, not through the window's event filter: the recorder never sees them as the user's. A key
// returns once the page has handled it, through the page's bridge. A key event (GDK_KEY_PRESS or
// GDK_KEY_RELEASE of keyval) as the keyboard brings it to window: the key's code on the keyboard
// and the seat's keyboard as its device, which WebKit's input method reads. The caller frees it
// (gdk_event_free).
GdkEvent* ViewKeyEvent(GdkEventType type, GdkWindow* window, guint keyval);

class CViewInput : public IViewInput {
 public:
  CViewInput(WebKitWebView* view, CPageBridge& page) : m_view(view), m_page(page) {}

  bool PressKey(std::string_view key) override;

 private:
  WebKitWebView* m_view;
  CPageBridge& m_page;
};
