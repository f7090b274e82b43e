/*
 * Fills a scrolling, read-only text view with the command help; showing the window itself is left
 * to the caller, and Esc or Ctrl+W closes it.
 */
#include "app/command_help_dlg.h"

#include "app/close_keys.h"
#include "engine/command_help.h"

CCommandHelpDlg::CCommandHelpDlg(Gtk::Window& parent) {
  set_title("命令说明");
  set_transient_for(parent);
  set_default_size(680, 680);
  m_text.get_buffer()->set_text(CommandHelpText());
  m_text.set_editable(false);
  m_text.set_monospace(true);
  m_text.set_left_margin(8);
  m_text.set_top_margin(8);
  m_scroll.add(m_text);
  add(m_scroll);
  show_all_children();
  CloseOnEscapeOrCtrlW(*this);
}
