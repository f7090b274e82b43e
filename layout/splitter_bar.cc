#include "layout/splitter_bar.h"

bool CSplitterBar::CreateBar(IChildWindows& windows, WindowHandle self, int kind, int x, int y,
                             int width, int height, int pos, int barWidth, WindowHandle first,
                             WindowHandle second) {
  if (self == 0 || !windows.Exists(self)) return false;
  if (kind != BAR_HORIZONTAL && kind != BAR_VERTICAL) return false;
  m_windows = &windows;
  m_self = self;
  windows.MoveWindow(self, Rect{x, y, x + width, y + height});
  m_kind = kind;
  m_pos = pos;
  m_barWidth = barWidth;
  SetPanes(first, second);
  LayoutPanes();
  return true;
}

void CSplitterBar::SetPanes(WindowHandle first, WindowHandle second) {
  m_hwndFirst = first;
  m_hwndSecond = second;
  if (!HasWindow()) return;
  // Below both panes, so that they cover the bar everywhere but on the strip.
  if (first != 0) m_windows->PlaceBelow(m_self, first);
  if (second != 0) m_windows->PlaceBelow(m_self, second);
  LayoutPanes();
}

void CSplitterBar::LayoutPanes() {
  if (!HasWindow()) return;
  const Rect bar = m_windows->WindowRect(m_self);
  ClampPos(Extent(bar));
  Rect first = bar;
  Rect second = bar;
  if (m_kind == BAR_HORIZONTAL) {
    first.bottom = bar.top + m_pos;
    second.top = bar.top + m_pos + m_barWidth;
  } else {
    first.right = bar.left + m_pos;
    second.left = bar.left + m_pos + m_barWidth;
  }
  MovePane(m_hwndFirst, first);
  MovePane(m_hwndSecond, second);
  m_windows->InvalidateParent();
}

bool CSplitterBar::OnStrip(int u) const {
  // Widened, so that a pointer far outside the bar cannot overflow the sum.
  const long long strip = m_pos;
  return strip < u && u < strip + m_barWidth;
}

bool CSplitterBar::WantsSizingCursor(int x, int y) const { return OnStrip(AlongAxis(x, y)); }

bool CSplitterBar::OnLButtonDown(int x, int y) {
  if (!OnStrip(AlongAxis(x, y))) return false;
  m_dragging = true;
  return true;
}

void CSplitterBar::OnMouseMove(int x, int y) {
  if (m_dragging) DragStripTo(AlongAxis(x, y));
}

void CSplitterBar::OnLButtonUp() { m_dragging = false; }

void CSplitterBar::OnSize() { LayoutPanes(); }

int CSplitterBar::Extent(const Rect& bar) const {
  return m_kind == BAR_HORIZONTAL ? bar.Height() : bar.Width();
}

// A bar of zero extent (a minimised parent) keeps its position, so restoring shows the same
// division again.
void CSplitterBar::ClampPos(int extent) {
  if (m_pos < 0) m_pos = 0;
  if (extent > 0 && m_pos > extent) m_pos = extent;
}

void CSplitterBar::DragStripTo(int u) {
  if (!HasWindow()) return;
  const long long extent = Extent(m_windows->WindowRect(m_self));
  long long pos = static_cast<long long>(u) - m_barWidth / 2;
  // Near an end the pane there collapses to nothing.
  if (pos < kSnapDistance) pos = 0;
  if (pos > extent - m_barWidth - kSnapDistance) pos = extent - m_barWidth;
  m_pos = static_cast<int>(pos);
  LayoutPanes();
}

// A pane that is 0 or no longer exists is skipped.
void CSplitterBar::MovePane(WindowHandle pane, const Rect& rect) {
  if (pane != 0 && m_windows->Exists(pane)) m_windows->MoveWindow(pane, rect);
}
