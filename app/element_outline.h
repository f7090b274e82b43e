#pragma once

#include <gtkmm.h>

#include <cstdint>

#include "app/pixel_container.h"

// A frame drawn over the page around an element for a moment, from the window's side: the
// topmost child of the window's client area, shaped to the frame and passed through by the
// pointer, so that neither the page nor the user's clicks notice it.
class CElementOutline : public Gtk::DrawingArea {
 public:
  static constexpr int kShownMs = 1000;
  static constexpr int kThickness = 2;
  static constexpr uint32_t kColour = 0xFF4000;

  // Puts itself into client, which lays its first child highest: made before any other child is
  // put there, the outline lies above them all.
  explicit CElementOutline(CPixelContainer& client);
  ~CElementOutline() override;

  // Draws the frame along the inside of rect (client coordinates) for kShownMs; a later call
  // moves it and starts the time again.
  void ShowAt(const Rect& rect);

 protected:
  void on_realize() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void Hide();
  void ShapeToFrame();

  CPixelContainer& m_client;
  sigc::connection m_hideTimer;
};
