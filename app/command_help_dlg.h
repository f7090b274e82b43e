#pragma once

#include <gtkmm.h>

// 命令说明: the command language explained, with examples, in text that can be selected and
// copied.
class CCommandHelpDlg : public Gtk::Window {
 public:
  explicit CCommandHelpDlg(Gtk::Window& parent);

 private:
  Gtk::ScrolledWindow m_scroll;
  Gtk::TextView m_text;
};
