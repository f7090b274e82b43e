/*
 * Sends a named key to the web view as a made-up GDK press and release. PressKey turns the name
 * into a keyval, builds both events with ViewKeyEvent and delivers them within m_page.SendInput.
 * An unknown name or an unmapped view returns false before anything is sent.
 */
#include "browser/view_keys.h"

#include <gdk/gdkkeysyms.h>

#include <optional>

namespace {

struct KeySymbol {
  std::string_view name;  // as kKeyNames spells it
  guint keyval;
};
constexpr KeySymbol kKeySymbols[] = {
    {"Enter", GDK_KEY_Return},
    {"Tab", GDK_KEY_Tab},
    {"Escape", GDK_KEY_Escape},
    {"Space", GDK_KEY_space},
    {"Backspace", GDK_KEY_BackSpace},
    {"Left", GDK_KEY_Left},
    {"Right", GDK_KEY_Right},
    {"Up", GDK_KEY_Up},
    {"Down", GDK_KEY_Down},
    {"Home", GDK_KEY_Home},
    {"End", GDK_KEY_End},
    {"PageUp", GDK_KEY_Page_Up},
    {"PageDown", GDK_KEY_Page_Down},
};

std::optional<guint> KeyvalOf(std::string_view key) {
  for (const KeySymbol& symbol : kKeySymbols) {
    if (symbol.name == key) return symbol.keyval;
  }
  return std::nullopt;
}

}  // namespace

// The caller owns the returned event and must release it with gdk_event_free.
GdkEvent* ViewKeyEvent(GdkEventType type, GdkWindow* window, guint keyval) {
  GdkEvent* event = gdk_event_new(type);
  // gdk_event_free drops a reference to the window, so the event needs one of its own.
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  GdkDisplay* display = gdk_window_get_display(window);
  GdkKeymapKey* codes = nullptr;
  gint count = 0;
  // The first keymap entry is taken; without one, keycode and group stay at the zeros from
  // gdk_event_new.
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

bool CViewKeys::PressKey(std::string_view key) {
  const std::optional<guint> keyval = KeyvalOf(key);
  GtkWidget* widget = GTK_WIDGET(m_view);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!keyval || window == nullptr || !gtk_widget_get_mapped(widget)) return false;
  m_page.SendInput([&] {
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = ViewKeyEvent(type, window, *keyval);
      gtk_widget_event(widget, event);
      gdk_event_free(event);
    }
  });
  return true;
}
