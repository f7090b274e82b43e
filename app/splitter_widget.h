#pragma once

#include <gtkmm.h>

#include "layout/splitter_bar.h"

// The window of a splitter bar: it covers the bar's whole region below the two panes, so that it
// gets the pointer only on the strip between them, and hands the pointer to the bar.
class CSplitterWidget : public Gtk::DrawingArea {
 public:
  explicit CSplitterWidget(CSplitterBar& bar);

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;

 private:
  void UpdateCursor(int x, int y);

  CSplitterBar& m_bar;
};
