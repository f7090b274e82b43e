#pragma once

#include <gtkmm.h>

#include <string>

// A multi-line edit with a border and both scroll bars; Enter inserts a line break.
class CTextPane : public Gtk::ScrolledWindow {
 public:
  CTextPane();
  std::string GetText();
  void SetText(const std::string& text);
  Gtk::TextView& View() { return m_view; }

 private:
  Gtk::TextView m_view;
};
