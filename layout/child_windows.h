#pragma once

// A rectangle in pixels: right and bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

// A child window of the main window, by handle: the control number for a control, a number of
// its own for any other child (a splitter bar). 0 is no window.
using WindowHandle = int;

// The child windows of the main window, as the layout code sees them. Every rectangle is in the
// main window's client coordinates.
class IChildWindows {
 public:
  virtual ~IChildWindows() = default;
  virtual Rect ClientRect() = 0;
  virtual bool Exists(WindowHandle window) = 0;
  virtual Rect WindowRect(WindowHandle window) = 0;
  // Moves and sizes a child; a negative width or height is applied as zero.
  virtual void MoveWindow(WindowHandle window, const Rect& rect) = 0;
  // Puts window directly below neighbour in the stacking order.
  virtual void PlaceBelow(WindowHandle window, WindowHandle neighbour) = 0;
  // Repaints the whole client area of the main window.
  virtual void InvalidateParent() = 0;
};
