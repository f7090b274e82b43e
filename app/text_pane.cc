#include "app/text_pane.h"

CTextPane::CTextPane() {
  set_shadow_type(Gtk::SHADOW_IN);
  set_policy(Gtk::POLICY_ALWAYS, Gtk::POLICY_ALWAYS);
  set_overlay_scrolling(false);
  m_view.set_wrap_mode(Gtk::WRAP_NONE);
  m_view.set_monospace(false);
  add(m_view);
  m_bufferChanged = m_view.get_buffer()->signal_changed().connect([this] { m_bufferText.reset(); });
}

std::string CTextPane::GetText() {
  if (m_heldText) return *m_heldText;
  if (!m_bufferText) m_bufferText = BufferText();
  return *m_bufferText;
}

std::string CTextPane::BufferText() {
  auto buffer = m_view.get_buffer();
  return buffer->get_text(buffer->begin(), buffer->end(), true);
}

namespace {

// A text view takes valid UTF-8 only; anything else would be refused whole.
std::string ValidText(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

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

void CTextPane::SetText(const std::string& text) {
  if (m_bDeferring) return Hold(ValidText(text), std::nullopt);
  m_view.get_buffer()->set_text(ValidText(text));
}

void CTextPane::SetTextKeepingLines(const std::string& text) {
  const std::string old = GetText();
  const std::optional<size_t> put = LinesPutBefore(text, old);
  if (!put || !g_utf8_validate(text.data(), static_cast<gssize>(*put), nullptr)) {
    SetText(text);
    return;
  }
  if (!m_bDeferring) return PutLinesOnTop(text, *put);
  // Lines put before held lines that were put before the buffer's text: all of them go on top,
  // unless the cut has reached into them.
  if (!m_heldText) return Hold(text, put);
  const bool bufferKept = m_heldPut && *put + *m_heldPut <= text.size();
  Hold(text, bufferKept ? std::optional<size_t>(*put + *m_heldPut) : std::nullopt);
}

void CTextPane::ApplyDeferred() {
  m_bDeferring = false;
  ApplyHeld();
}

void CTextPane::Hold(const std::string& text, std::optional<size_t> put) {
  m_heldText = text;
  m_heldPut = put;
  if (m_applyTimeout.connected()) return;
  m_applyTimeout = Glib::signal_timeout().connect(
      [this] {
        ApplyHeld();
        return false;
      },
      kMaxDeferMs);
}

void CTextPane::ApplyHeld() {
  m_applyTimeout.disconnect();
  if (!m_heldText) return;
  const std::string text = std::move(*m_heldText);
  const std::optional<size_t> put = m_heldPut;
  m_heldText.reset();
  m_heldPut.reset();
  if (put)
    PutLinesOnTop(text, *put);
  else
    m_view.get_buffer()->set_text(text);
  m_bufferText = BufferText();
}

void CTextPane::PutLinesOnTop(const std::string& text, size_t put) {
  auto buffer = m_view.get_buffer();
  // As after SetText, the view shows the text's start.
  buffer->insert(buffer->begin(), text.data(), text.data() + put);
  const long keptChars = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
  buffer->erase(buffer->get_iter_at_offset(static_cast<int>(keptChars)), buffer->end());
  m_view.get_vadjustment()->set_value(0);
}
