/*
 * Passes left-button and motion events to the splitter bar in whole window coordinates, and after
 * a press or a move shows the cursor the bar asks for.
 */
#include "app/splitter_widget.h"

CSplitterWidget::CSplitterWidget(CSplitterBar& bar) : m_bar(bar) {
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
}

bool CSplitterWidget::on_button_press_event(GdkEventButton* event) {
  // A double click also sends its own press event after the plain ones; only plain presses reach
  // the bar.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  // GTK keeps the pointer grabbed for this window from the press to the release.
  m_bar.OnLButtonDown(static_cast<int>(event->x), static_cast<int>(event->y));
  UpdateCursor(static_cast<int>(event->x), static_cast<int>(event->y));
  return true;
}

bool CSplitterWidget::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  m_bar.OnLButtonUp();
  return true;
}

bool CSplitterWidget::on_motion_notify_event(GdkEventMotion* event) {
  m_bar.OnMouseMove(static_cast<int>(event->x), static_cast<int>(event->y));
  UpdateCursor(static_cast<int>(event->x), static_cast<int>(event->y));
  return true;
}

void CSplitterWidget::UpdateCursor(int x, int y) {
  Glib::RefPtr<Gdk::Window> window = get_window();
  // There is no window until the widget is realized.
  if (!window) return;
  if (!m_bar.WantsSizingCursor(x, y)) {
    // Without an argument this returns to the parent window's cursor.
    window->set_cursor();
    return;
  }
  const char* name = m_bar.Kind() == BAR_HORIZONTAL ? "ns-resize" : "ew-resize";
  window->set_cursor(Gdk::Cursor::create(get_display(), name));
}
