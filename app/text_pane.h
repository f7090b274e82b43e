#pragma once

#include <gtkmm.h>

#include <string>

// A multi-line edit with a border and both scroll bars; Enter inserts a line break.
class CTextPane : public Gtk::ScrolledWindow {
 public:
  CTextPane();
  std::string GetText();
  void SetText(const std::string& text);
  // The same text as SetText, but when text is the shown text with lines put before it and its
  // end cut off (as the activity log changes its pane), only those parts of the buffer change,
  // so the view lays out the new lines alone instead of all of them.
  void SetTextKeepingLines(const std::string& text);
  Gtk::TextView& View() { return m_view; }

 private:
  Gtk::TextView m_view;
};
