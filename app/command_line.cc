#include "app/command_line.h"

#include <gdk/gdkkeysyms.h>

#include "engine/command_completion.h"

CCommandLine::CCommandLine(Gtk::Entry& entry)
    : m_entry(entry), m_offers(Gtk::ListStore::create(m_columns)) {
  // Both run before the completion's own handlers, which setting the completion connects: the
  // offers are in place when it looks at them, and Up, Down and Tab are ours.
  m_entry.signal_key_press_event().connect(sigc::mem_fun(*this, &CCommandLine::OnKeyPress), false);
  m_entry.signal_changed().connect(sigc::mem_fun(*this, &CCommandLine::OnChanged), false);
  ConnectCompletion();
}

void CCommandLine::ConnectCompletion() {
  m_completion = Gtk::EntryCompletion::create();
  m_completion->set_model(m_offers);
  m_completion->pack_start(m_columns.word);
  // The list holds only the offers for the text as it is now.
  m_completion->set_match_func(
      [](const Glib::ustring&, const Gtk::TreeModel::const_iterator&) { return true; });
  m_completion->set_inline_completion(false);
  m_completion->set_inline_selection(false);
  m_completion->signal_match_selected().connect(
      sigc::mem_fun(*this, &CCommandLine::OnMatchSelected), false);
  m_entry.set_completion(m_completion);
}

std::optional<std::string> CCommandLine::LoadHistory(std::string dir) {
  m_strHistoryDir = std::move(dir);
  std::string problem;
  m_bSaveHistory = LoadHistoryFile(m_strHistoryDir, &m_history, &problem);
  if (m_bSaveHistory) return std::nullopt;
  return "History file ignored: " + problem;
}

void CCommandLine::Remember(const std::string& line) {
  if (m_history.Add(line) && m_bSaveHistory) SaveHistoryFile(m_strHistoryDir, m_history);
}

bool CCommandLine::OnKeyPress(GdkEventKey* key) {
  if ((key->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) != 0) return false;
  std::optional<std::string> shown;
  switch (key->keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      shown = m_history.Older(m_entry.get_text());
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      shown = m_history.Newer();
      break;
    case GDK_KEY_Tab:
      return TakeFirstOffer();
    default:
      return false;
  }
  if (shown) ShowLine(*shown);
  return true;
}

void CCommandLine::OnChanged() {
  m_offers->clear();
  for (const CompletionOffer& offer : CompletionOffers(m_entry.get_text())) {
    Gtk::TreeModel::Row row = *m_offers->append();
    row[m_columns.word] = offer.word;
    row[m_columns.line] = offer.line;
  }
}

bool CCommandLine::OnMatchSelected(const Gtk::TreeModel::iterator& row) {
  ShowLine(Glib::ustring((*row)[m_columns.line]));
  return true;
}

// Without an offer, Tab moves the focus on as in any entry.
bool CCommandLine::TakeFirstOffer() {
  Gtk::TreeModel::Children rows = m_offers->children();
  if (rows.empty()) return false;
  ShowLine(Glib::ustring((*rows.begin())[m_columns.line]));
  return true;
}

void CCommandLine::ShowLine(const std::string& line) {
  m_entry.set_text(line);
  m_entry.set_position(-1);
}
