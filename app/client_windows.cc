/*
 * Carries out the layout code's requests by looking each handle up anew through m_child and
 * passing the widget to the client container. A handle without a widget gives an empty rectangle
 * or no action.
 */
#include "app/client_windows.h"

CClientWindows::CClientWindows(CPixelContainer& client,
                               std::function<Gtk::Widget*(WindowHandle)> child,
                               std::function<void(WindowHandle)> moved)
    : m_client(client), m_child(std::move(child)), m_moved(std::move(moved)) {}

Rect CClientWindows::WindowRect(WindowHandle window) {
  Gtk::Widget* child = m_child(window);
  return child ? m_client.ChildRect(*child) : Rect{};
}

void CClientWindows::MoveWindow(WindowHandle window, const Rect& rect) {
  Gtk::Widget* child = m_child(window);
  if (child == nullptr) return;
  // Read before the move, since afterwards the old rectangle is gone; moved hears nothing when
  // both are equal.
  const Rect old = m_client.ChildRect(*child);
  m_client.MoveChild(*child, rect);
  if (old != rect) m_moved(window);
}

void CClientWindows::PlaceBelow(WindowHandle window, WindowHandle neighbour) {
  Gtk::Widget* child = m_child(window);
  Gtk::Widget* other = m_child(neighbour);
  if (child != nullptr && other != nullptr) m_client.PlaceBelow(*child, *other);
}
