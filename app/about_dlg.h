#pragma once

#include <gtkmm.h>

// The about box: the icon, the program's name and version, and an OK button.
class CAboutDlg : public Gtk::Dialog {
 public:
  CAboutDlg(Gtk::Window& parent, const Glib::RefPtr<Gdk::Pixbuf>& icon);
  int DoModal() { return run(); }

 private:
  Gtk::Fixed m_fixed;
  Gtk::Image m_icon;
  Gtk::Label m_text;
};
