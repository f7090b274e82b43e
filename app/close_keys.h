#pragma once

#include <gtkmm.h>

// Esc and Ctrl+W close window as its close box does, for the windows that are read and put away
// (no question to answer, nothing to confirm).
void CloseOnEscapeOrCtrlW(Gtk::Window& window);
