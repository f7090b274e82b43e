#pragma once

#include <gtkmm.h>

#include <array>
#include <cstdint>

#include "app/pixel_container.h"

// A frame drawn over the page around an element for a moment, from the window's side: four thin
// edges, the topmost children of the window's client area, passed through by the pointer, so
// that neither the page nor the user's clicks notice them and the element stays in sight
// between them.
class CElementOutline {
 public:
  static constexpr int kShownMs = 1000;
  static constexpr int kThickness = 2;
  static constexpr uint32_t kColour = 0xFF4000;

  // Puts its edges into client, which lays its first children highest: made before any other
  // child is put there, the outline lies above them all.
  explicit CElementOutline(CPixelContainer& client);
  ~CElementOutline();

  // Draws the frame along the inside of rect (client coordinates) for kShownMs; a later call
  // moves it and starts the time again.
  void ShowAt(const Rect& rect);

 private:
  // One edge of the frame: a strip of the frame's colour that the pointer passes through.
  class CEdge : public Gtk::DrawingArea {
   protected:
    void on_realize() override;
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  };

  void Place(const std::array<Rect, 4>& edges);
  void Hide();

  CPixelContainer& m_client;
  std::array<CEdge, 4> m_edges;
  sigc::connection m_hideTimer;
};
