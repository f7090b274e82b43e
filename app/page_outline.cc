/*
 * Clips the last element's box to the view's rectangle and outlines what is left.
 */
#include "app/page_outline.h"

#include "app/view_clip.h"

CPageOutline::CPageOutline(IPointLookup& lookup, CPixelContainer& client, Gtk::Widget& view)
    : m_lookup(lookup), m_client(client), m_view(view), m_outline(client) {}

void CPageOutline::ShowLastElement() {
  const std::optional<Rect> rect =
      ClipToView(m_client.ChildRect(m_view), m_lookup.LastElementBox());
  // With nothing in view, an outline shown earlier is not touched here.
  if (rect) m_outline.ShowAt(*rect);
}
