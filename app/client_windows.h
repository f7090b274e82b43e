#pragma once

#include <gtkmm.h>

#include <functional>

#include "app/pixel_container.h"
#include "layout/child_windows.h"

// The children of the main window's client area, as the layout code sees them: each handle names
// the widget that child finds for it, placed in client.
class CClientWindows : public IChildWindows {
 public:
  // child gives the widget of a handle (nullptr for none); moved hears of a child whose
  // rectangle a move changed.
  CClientWindows(CPixelContainer& client, std::function<Gtk::Widget*(WindowHandle)> child,
                 std::function<void(WindowHandle)> moved);

  // The client area's rectangle, as its last allocation gave it.
  void SetClientRect(const Rect& rect) { m_clientRect = rect; }

  Rect ClientRect() override { return m_clientRect; }
  bool Exists(WindowHandle window) override { return m_child(window) != nullptr; }
  Rect WindowRect(WindowHandle window) override;
  void MoveWindow(WindowHandle window, const Rect& rect) override;
  void PlaceBelow(WindowHandle window, WindowHandle neighbour) override;
  void InvalidateParent() override { m_client.queue_draw(); }

 private:
  CPixelContainer& m_client;
  std::function<Gtk::Widget*(WindowHandle)> m_child;
  std::function<void(WindowHandle)> m_moved;
  Rect m_clientRect;
};
