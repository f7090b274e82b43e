#include "app/command_line.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <vector>

#include "engine/command_completion.h"

namespace {

// The completion keeps its list in a popup window of its own, made with it and not handed out:
// the one popup window that making it added.
Gtk::Window* NewPopupWindow(const std::vector<Gtk::Window*>& before) {
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    if (window->get_window_type() == Gtk::WINDOW_POPUP &&
        std::find(before.begin(), before.end(), window) == before.end())
      return window;
  return nullptr;
}

bool Holds(Gtk::Widget& widget, int x, int y) {
  return x >= 0 && y >= 0 && x < widget.get_allocated_width() && y < widget.get_allocated_height();
}

// The innermost widget inside top that can take the focus and holds the point (x, y) of top's
// coordinates; none when no such widget is there.
Gtk::Widget* FocusableAt(Gtk::Widget& top, Gtk::Widget& widget, int x, int y) {
  int here = 0, there = 0;
  if (!widget.is_visible() || !widget.get_mapped() ||
      !top.translate_coordinates(widget, x, y, here, there) || !Holds(widget, here, there))
    return nullptr;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children())
      if (Gtk::Widget* inner = FocusableAt(top, *child, x, y)) return inner;
  return widget.get_can_focus() ? &widget : nullptr;
}

// Gives the focus to what lies under the screen point (x, y) in window.
void FocusAtScreenPoint(Gtk::Window& window, int x, int y) {
  int originX = 0, originY = 0;
  Glib::RefPtr<Gdk::Window> gdkWindow = window.get_window();
  if (!gdkWindow) return;
  gdkWindow->get_origin(originX, originY);
  if (Gtk::Widget* target = FocusableAt(window, window, x - originX, y - originY))
    target->grab_focus();
}

}  // namespace

CCommandLine::CCommandLine(Gtk::Entry& entry)
    : m_entry(entry), m_offers(Gtk::ListStore::create(m_columns)) {
  // Both run before the completion's own handlers, which setting the completion connects: the
  // offers are in place when it looks at them, and Up, Down and Tab are ours.
  m_entry.signal_key_press_event().connect(sigc::mem_fun(*this, &CCommandLine::OnKeyPress), false);
  m_entry.signal_changed().connect(sigc::mem_fun(*this, &CCommandLine::OnChanged), false);
  ConnectCompletion();
}

void CCommandLine::ConnectCompletion() {
  const std::vector<Gtk::Window*> before = Gtk::Window::list_toplevels();
  m_completion = Gtk::EntryCompletion::create();
  if (Gtk::Window* offerList = NewPopupWindow(before)) PassOnClicksOutside(*offerList);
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

// While the list is open it holds the pointer, and a click outside only closes it. The list
// closes as before; then the focus goes where the click landed.
void CCommandLine::PassOnClicksOutside(Gtk::Window& offerList) {
  m_offerList = &offerList;
  offerList.signal_event().connect(sigc::mem_fun(*this, &CCommandLine::OnOfferListEvent), false);
}

bool CCommandLine::OnOfferListEvent(GdkEvent* event) {
  if (event->type != GDK_BUTTON_PRESS) return false;
  const int x = static_cast<int>(event->button.x_root), y = static_cast<int>(event->button.y_root);
  int listX = 0, listY = 0;
  m_offerList->get_window()->get_origin(listX, listY);
  if (Holds(*m_offerList, x - listX, y - listY)) return false;
  Glib::signal_idle().connect_once([this, x, y] {
    if (auto* window = dynamic_cast<Gtk::Window*>(m_entry.get_toplevel()))
      FocusAtScreenPoint(*window, x, y);
  });
  return false;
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
      TakeFirstOffer();
      return true;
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

// Without an offer, Tab does nothing: the focus stays in the command line.
void CCommandLine::TakeFirstOffer() {
  Gtk::TreeModel::Children rows = m_offers->children();
  if (!rows.empty()) ShowLine(Glib::ustring((*rows.begin())[m_columns.line]));
}

void CCommandLine::ShowLine(const std::string& line) {
  m_entry.set_text(line);
  m_entry.set_position(-1);
}
