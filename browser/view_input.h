#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "browser/page_bridge.h"
#include "engine/view_control.h"

// A key event (GDK_KEY_PRESS or GDK_KEY_RELEASE of keyval) as the keyboard brings it to window:
// the key's code on the keyboard and the seat's keyboard as its device, which WebKit's input
// method reads. The caller frees it (gdk_event_free).
GdkEvent* ViewKeyEvent(GdkEventType type, GdkWindow* window, guint keyval);

// The view's input for the verbs that act through it. The keys of "press": each is delivered to
// the view's widget as the keyboard delivers it, a press and a release, so that WebKit hands it
// to the page's focused element and the page does what the key does by default. The pointer of
// "hover" moves the same way, as a motion event to the view. Both go to the view itself, not
// through the window's event filter: the recorder never sees them as the user's. Each returns
// once the page has seen it, through the page's bridge.
class CViewInput : public IViewInput {
 public:
  CViewInput(WebKitWebView* view, CPageBridge& page) : m_view(view), m_page(page) {}

  bool PressKey(std::string_view key) override;
  // The box that the page answered with the element read last.
  ElementBox ShownBox() override;
  // False also when the page did not see the motion at its place in time.
  bool MovePointer(ViewPoint point) override;

 private:
  GdkEvent* MotionEvent(ViewPoint point) const;

  WebKitWebView* m_view;
  CPageBridge& m_page;
};
