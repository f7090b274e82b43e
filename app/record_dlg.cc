/*
 * Wraps a read-only text pane in a window that is placed beside its parent and follows the newest
 * line.
 */
#include "app/record_dlg.h"

#include "app/close_keys.h"

namespace {

constexpr int kGap = 8;

}  // namespace

CRecordDlg::CRecordDlg(Gtk::Window& parent) : m_parent(parent) {
  set_title("录制");
  set_transient_for(parent);
  set_default_size(420, 200);
  set_focus_on_map(false);
  m_lines.View().set_editable(false);
  m_lines.View().set_name("record-lines");
  add(m_lines);
  show_all_children();
  CloseOnEscapeOrCtrlW(*this);
}

void CRecordDlg::ShowFor(const std::string& path) {
  set_title("录制 - " + path);
  // Only a hidden window is placed, so one that the user has moved stays put. A parent at x 100
  // and 800 wide gives x 908.
  if (!get_visible()) {
    int x = 0, y = 0, width = 0, height = 0;
    m_parent.get_position(x, y);
    m_parent.get_size(width, height);
    move(x + width + kGap, y);
  }
  show();
}

void CRecordDlg::AddLine(const std::string& line) {
  // A text view takes valid UTF-8 only.
  gchar* valid = g_utf8_make_valid(line.data(), static_cast<gssize>(line.size()));
  auto buffer = m_lines.View().get_buffer();
  buffer->insert(buffer->end(), std::string(valid) + "\n");
  g_free(valid);
  // Scrolling to a mark waits until line heights are known, which scrolling to an iterator does
  // not.
  auto end = buffer->create_mark(buffer->end());
  m_lines.View().scroll_to(end);
  buffer->delete_mark(end);
}
