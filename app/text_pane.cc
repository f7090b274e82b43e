#include "app/text_pane.h"

CTextPane::CTextPane() {
  set_shadow_type(Gtk::SHADOW_IN);
  set_policy(Gtk::POLICY_ALWAYS, Gtk::POLICY_ALWAYS);
  set_overlay_scrolling(false);
  m_view.set_wrap_mode(Gtk::WRAP_NONE);
  m_view.set_monospace(false);
  add(m_view);
}

std::string CTextPane::GetText() {
  auto buffer = m_view.get_buffer();
  return buffer->get_text(buffer->begin(), buffer->end(), true);
}

void CTextPane::SetText(const std::string& text) {
  // A text view takes valid UTF-8 only; anything else would be refused whole.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    m_view.get_buffer()->set_text(text);
    return;
  }
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  m_view.get_buffer()->set_text(valid);
  g_free(valid);
}
