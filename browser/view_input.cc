/*
 * Turns a key name or a point of the view into hand-made GDK events and gives them straight to the
 * view's widget. A key goes from its name through the keysym's name to a keyval, then out as a
 * press and a release; a point becomes one motion event in window and root coordinates. Both are
 * sent from within a callback passed to the bridge's SendInput, and only while the widget has a
 * window and is mapped.
 */
#include "browser/view_input.h"

#include <gdk/gdkkeysyms.h>

#include <optional>
#include <string>

#include "engine/vocabulary.h"

namespace {

// The keyval of the key named in kKeys.
std::optional<guint> KeyvalOf(std::string_view name) {
  const Key* key = FindKey(name);
  if (key == nullptr) return std::nullopt;
  const guint keyval = gdk_keyval_from_name(std::string(key->keysym).c_str());
  // GDK answers VoidSymbol for a keysym name that it does not know, so such a key counts as not
  // found.
  if (keyval == GDK_KEY_VoidSymbol) return std::nullopt;
  return keyval;
}

}  // namespace

GdkEvent* ViewKeyEvent(GdkEventType type, GdkWindow* window, guint keyval) {
  GdkEvent* event = gdk_event_new(type);
  // gdk_event_free drops a reference to the event's window, so the event must hold one of its own.
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  GdkDisplay* display = gdk_window_get_display(window);
  GdkKeymapKey* codes = nullptr;
  gint count = 0;
  // A keyval may sit on several keys; the first entry is taken. With no entry, the code and group
  // stay 0 as gdk_event_new left them.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &codes,
                                        &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(codes[0].keycode);
    event->key.group = static_cast<guint8>(codes[0].group);
  }
  g_free(codes);
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  }
  return event;
}

bool CViewInput::PressKey(std::string_view key) {
  const std::optional<guint> keyval = KeyvalOf(key);
  GtkWidget* widget = GTK_WIDGET(m_view);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!keyval || window == nullptr || !gtk_widget_get_mapped(widget)) return false;
  // The wait is for the release, the later of the two events.
  m_page.SendInput(CPageBridge::InputSeen::kKeyRelease, [&] {
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = ViewKeyEvent(type, window, *keyval);
      gtk_widget_event(widget, event);
      gdk_event_free(event);
    }
  });
  return true;
}

ElementBox CViewInput::ShownBox() { return m_page.LastElementBox(); }

// A motion to point of the view, as the pointer brings it: in the coordinates of the view's own
// window (the view's place in it added where the view has none of its own), with the seat's
// pointer as its device.
GdkEvent* CViewInput::MotionEvent(ViewPoint point) const {
  GtkWidget* widget = GTK_WIDGET(m_view);
  GdkWindow* window = gtk_widget_get_window(widget);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  const bool ownWindow = gtk_widget_get_has_window(widget);
  GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
  event->motion.window = GDK_WINDOW(g_object_ref(window));
  event->motion.time = GDK_CURRENT_TIME;
  // With an allocation at x 40, point x 10 becomes 50 in a shared window and stays 10 in the
  // view's own.
  event->motion.x = point.x + (ownWindow ? 0 : allocation.x);
  event->motion.y = point.y + (ownWindow ? 0 : allocation.y);
  int rootX = 0, rootY = 0;
  gdk_window_get_root_coords(window, static_cast<int>(event->motion.x),
                             static_cast<int>(event->motion.y), &rootX, &rootY);
  event->motion.x_root = rootX;
  event->motion.y_root = rootY;
  if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window))) {
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  }
  return event;
}

bool CViewInput::MovePointer(ViewPoint point) {
  GtkWidget* widget = GTK_WIDGET(m_view);
  if (gtk_widget_get_window(widget) == nullptr || !gtk_widget_get_mapped(widget)) return false;
  GdkEvent* event = MotionEvent(point);
  // The page tells where its last motion was on the screen, as the event's root place.
  const std::string at = std::to_string(static_cast<int>(event->motion.x_root)) + "," +
                         std::to_string(static_cast<int>(event->motion.y_root));
  // The callback borrows event, which is freed only after SendInput returns.
  const bool seen = m_page.SendInput(
      CPageBridge::InputSeen::kPointerMotion, [&] { gtk_widget_event(widget, event); }, at);
  gdk_event_free(event);
  return seen;
}
