#include "app/text_pane.h"

#include <optional>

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

namespace {

// Where kept text begins in text: the length of the lines put before old's start when text is
// those lines and then old cut off at its end (old's first line ending where text's does), or
// nullopt. Only the first line break of text is tried, so a miss costs one comparison.
std::optional<size_t> LinesPutBefore(const std::string& text, const std::string& old) {
  const size_t lineEnd = text.find("\r\n");
  if (lineEnd == std::string::npos || old.empty()) return std::nullopt;
  const size_t put = lineEnd + 2;
  const size_t kept = text.size() - put;
  if (kept > old.size() || text.compare(put, kept, old, 0, kept) != 0) return std::nullopt;
  return put;
}

}  // namespace

void CTextPane::SetTextKeepingLines(const std::string& text) {
  auto buffer = m_view.get_buffer();
  const std::string old = GetText();
  const std::optional<size_t> put = LinesPutBefore(text, old);
  if (!put || !g_utf8_validate(text.data(), static_cast<gssize>(*put), nullptr)) {
    SetText(text);
    return;
  }
  // As after SetText, the view shows the text's start.
  buffer->insert(buffer->begin(), text.data(), text.data() + *put);
  const long keptChars = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
  buffer->erase(buffer->get_iter_at_offset(static_cast<int>(keptChars)), buffer->end());
  m_view.get_vadjustment()->set_value(0);
}
