/*
 * Hooks into a window's key presses ahead of its own handler, so that plain Esc or Ctrl+W closes
 * it and other keys pass on.
 */
#include "app/close_keys.h"

#include <gdk/gdkkeysyms.h>

namespace {

bool IsCloseKey(const GdkEventKey* key) {
  // Caps Lock and Num Lock are masked out.
  const guint modifiers = key->state & gtk_accelerator_get_default_mod_mask();
  if (key->keyval == GDK_KEY_Escape) return modifiers == 0;
  return (key->keyval == GDK_KEY_w || key->keyval == GDK_KEY_W) && modifiers == GDK_CONTROL_MASK;
}

}  // namespace

void CloseOnEscapeOrCtrlW(Gtk::Window& window) {
  window.signal_key_press_event().connect(
      [&window](GdkEventKey* key) {
        if (!IsCloseKey(key)) return false;
        window.close();
        return true;
      },
      false);
}
