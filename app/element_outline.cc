#include "app/element_outline.h"

#include <algorithm>

namespace {

// The top, bottom, left and right strips, thickness wide, along the inside of rect; where rect
// is too small for two strips side by side, the strips overlap and fill it.
std::array<Rect, 4> FrameEdges(const Rect& rect, int thickness) {
  const int across = std::min(thickness, rect.Height());
  const int down = std::min(thickness, rect.Width());
  return {Rect{rect.left, rect.top, rect.right, rect.top + across},
          Rect{rect.left, rect.bottom - across, rect.right, rect.bottom},
          Rect{rect.left, rect.top, rect.left + down, rect.bottom},
          Rect{rect.right - down, rect.top, rect.right, rect.bottom}};
}

}  // namespace

CElementOutline::CElementOutline(CPixelContainer& client) : m_client(client) {
  for (CEdge& edge : m_edges) m_client.Put(edge, Rect{});
}

CElementOutline::~CElementOutline() { m_hideTimer.disconnect(); }

void CElementOutline::ShowAt(const Rect& rect) {
  m_hideTimer.disconnect();
  Place(FrameEdges(rect, kThickness));
  m_hideTimer = Glib::signal_timeout().connect(
      [this] {
        Hide();
        return false;
      },
      kShownMs);
}

void CElementOutline::Place(const std::array<Rect, 4>& edges) {
  for (size_t i = 0; i < m_edges.size(); ++i) {
    m_client.MoveChild(m_edges[i], edges[i]);
    m_edges[i].queue_draw();
  }
}

// A child with an empty rectangle is hidden by the client area.
void CElementOutline::Hide() { Place({}); }

void CElementOutline::CEdge::on_realize() {
  Gtk::DrawingArea::on_realize();
  Glib::RefPtr<Gdk::Window> window = get_window();
  gdk_window_set_pass_through(window->gobj(), TRUE);
  cairo_region_t* none = cairo_region_create();
  gdk_window_input_shape_combine_region(window->gobj(), none, 0, 0);
  cairo_region_destroy(none);
}

bool CElementOutline::CEdge::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto channel = [](int shift) { return ((kColour >> shift) & 0xFF) / 255.0; };
  cr->set_source_rgb(channel(16), channel(8), channel(0));
  cr->paint();
  return true;
}
