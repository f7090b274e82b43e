#pragma once

#include "layout/child_windows.h"

// Kinds of bar: a horizontal strip with the first pane above it, or a vertical strip with the
// first pane on its left.
constexpr int BAR_HORIZONTAL = 1;
constexpr int BAR_VERTICAL = 2;

// Divides the region of its own window between two panes and lets the user drag the division.
// The panes lie on top of the bar and leave only the strip [m_pos, m_pos + m_barWidth) along the
// drag axis uncovered; whenever the bar changes size or the strip moves, the panes are moved to
// fill the region on either side of the strip. A pane may be another bar.
//
// The bar's window itself is made and owned by the caller, who forwards to the bar every change
// of the window's size or position (OnSize: the panes are placed relative to the bar's
// rectangle), left-button presses and releases and pointer moves, with points in the bar's own
// client coordinates. While a drag runs the caller keeps the pointer grabbed for the bar. Before
// CreateBar has succeeded the bar has no window and moves nothing.
class CSplitterBar {
 public:
  static constexpr int kSnapDistance = 32;

  // Moves the window self to the region (x, y, width, height, in the parent's client
  // coordinates), stores the kind, position and strip width, puts the panes in place and lays
  // them out. false, with nothing changed, when self is 0 or does not exist or kind is unknown.
  bool CreateBar(IChildWindows& windows, WindowHandle self, int kind, int x, int y, int width,
                 int height, int pos, int barWidth, WindowHandle first, WindowHandle second);
  // Either pane may be 0. Puts the bar below the panes in the stacking order and lays them out.
  void SetPanes(WindowHandle first, WindowHandle second);
  // Clamps the position to the bar's extent (a bar of zero extent keeps it), moves the panes
  // and repaints the parent.
  void LayoutPanes();

  // Whether the coordinate u along the drag axis lies strictly inside the strip.
  bool OnStrip(int u) const;
  // Whether the pointer at this point shows the sizing cursor of the bar's kind.
  bool WantsSizingCursor(int x, int y) const;

  // Starts a drag when the point is on the strip; true when it did, and the caller should then
  // grab the pointer and show the sizing cursor.
  bool OnLButtonDown(int x, int y);
  // During a drag, centres the strip on the pointer, snapping to an end within kSnapDistance
  // of it, and lays the panes out.
  void OnMouseMove(int x, int y);
  // Ends any drag; the caller releases its grab whether or not a drag ran.
  void OnLButtonUp();
  // The bar's window changed size or position.
  void OnSize();

  int Kind() const { return m_kind; }
  int Pos() const { return m_pos; }
  int BarWidth() const { return m_barWidth; }
  WindowHandle Window() const { return m_self; }
  WindowHandle First() const { return m_hwndFirst; }
  WindowHandle Second() const { return m_hwndSecond; }
  bool Dragging() const { return m_dragging; }

 private:
  bool HasWindow() const { return m_windows != nullptr && m_self != 0; }
  int AlongAxis(int x, int y) const { return m_kind == BAR_HORIZONTAL ? y : x; }
  int Extent(const Rect& bar) const;
  void ClampPos(int extent);
  void DragStripTo(int u);
  void MovePane(WindowHandle pane, const Rect& rect);

  IChildWindows* m_windows = nullptr;
  WindowHandle m_self = 0;
  int m_kind = BAR_HORIZONTAL;
  int m_pos = 0;
  int m_barWidth = 6;
  WindowHandle m_hwndFirst = 0;
  WindowHandle m_hwndSecond = 0;
  bool m_dragging = false;
};
