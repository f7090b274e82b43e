#pragma once

#include <gtkmm.h>

#include <string>

#include "app/text_pane.h"

// The small window that shows the recorder's lines as they come, beside the main window. It does
// not take the keyboard when it shows, so that recording goes on where the user was.
class CRecordDlg : public Gtk::Window {
 public:
  explicit CRecordDlg(Gtk::Window& parent);

  // Shows the window to the right of the parent, with its file named in the title.
  void ShowFor(const std::string& path);
  void AddLine(const std::string& line);

 private:
  Gtk::Window& m_parent;
  CTextPane m_lines;
};
