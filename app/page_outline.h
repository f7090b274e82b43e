#pragma once

#include <gtkmm.h>

#include "app/element_outline.h"
#include "app/pixel_container.h"
#include "engine/point_lookup.h"

// The outline of the element that the last page operation read, over the view that shows it.
class CPageOutline {
 public:
  // view is the child of client that shows the page. The outline is put into client, which must
  // hold no other child yet, so that it lies above them all.
  CPageOutline(IPointLookup& lookup, CPixelContainer& client, Gtk::Widget& view);

  // Outlines the element, if any part of it is in view. May call the page (see
  // IPointLookup::LastElementBox): only while the page guard is held.
  void ShowLastElement();

 private:
  IPointLookup& m_lookup;
  CPixelContainer& m_client;
  Gtk::Widget& m_view;
  CElementOutline m_outline;
};
