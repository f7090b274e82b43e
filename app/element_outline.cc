#include "app/element_outline.h"

CElementOutline::CElementOutline(CPixelContainer& client) : m_client(client) {
  m_client.Put(*this, Rect{});
}

CElementOutline::~CElementOutline() { m_hideTimer.disconnect(); }

void CElementOutline::ShowAt(const Rect& rect) {
  m_hideTimer.disconnect();
  m_client.MoveChild(*this, rect);
  queue_draw();
  m_hideTimer = Glib::signal_timeout().connect(
      [this] {
        Hide();
        return false;
      },
      kShownMs);
}

// A child with an empty rectangle is hidden by the client area.
void CElementOutline::Hide() { m_client.MoveChild(*this, Rect{}); }

void CElementOutline::on_realize() {
  Gtk::DrawingArea::on_realize();
  Glib::RefPtr<Gdk::Window> window = get_window();
  gdk_window_set_pass_through(window->gobj(), TRUE);
  cairo_region_t* none = cairo_region_create();
  gdk_window_input_shape_combine_region(window->gobj(), none, 0, 0);
  cairo_region_destroy(none);
  ShapeToFrame();
}

void CElementOutline::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  ShapeToFrame();
}

// Only the frame covers the page; the element inside it stays in sight.
void CElementOutline::ShapeToFrame() {
  Glib::RefPtr<Gdk::Window> window = get_window();
  if (!window) return;
  const int width = get_allocated_width(), height = get_allocated_height();
  const cairo_rectangle_int_t outer{0, 0, width, height};
  cairo_region_t* frame = cairo_region_create_rectangle(&outer);
  if (width > 2 * kThickness && height > 2 * kThickness) {
    const cairo_rectangle_int_t inner{kThickness, kThickness, width - 2 * kThickness,
                                      height - 2 * kThickness};
    cairo_region_subtract_rectangle(frame, &inner);
  }
  gdk_window_shape_combine_region(window->gobj(), frame, 0, 0);
  cairo_region_destroy(frame);
}

bool CElementOutline::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto channel = [](int shift) { return ((kColour >> shift) & 0xFF) / 255.0; };
  cr->set_source_rgb(channel(16), channel(8), channel(0));
  cr->paint();
  return true;
}
