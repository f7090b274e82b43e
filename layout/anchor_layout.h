#pragma once

#include <memory>

#include "layout/child_windows.h"

// Anchor bits: bits 0 and 1 for the horizontal axis, bits 2 and 3 for the vertical axis.
constexpr int ANCHOR_LEFT = 1;
constexpr int ANCHOR_RIGHT = 2;
constexpr int ANCHOR_TOP = 4;
constexpr int ANCHOR_BOTTOM = 8;

// How far the edges of one child were from the parent's client edges when it was anchored.
struct AnchorEntry {
  int leftOffset = 0;
  int rightOffset = 0;
  int topOffset = 0;
  int bottomOffset = 0;
  int flags = 0;
  // The control, for an entry added by control number; 0 for an entry added by window.
  int controlId = 0;
  // The window, for an entry added by window; 0 for an entry added by control number.
  WindowHandle window = 0;
};

// Keeps child windows of a resizable parent in place: on every resize each anchored edge gets
// back the distance from its parent edge that it had when it was added. Along an axis with one
// anchored edge the child keeps its size; along an axis without anchors it is left alone.
class CAnchorLayout {
 public:
  static constexpr int kGrowthSlots = 10;

  // false when the parent has no control with that number.
  bool AddControl(IChildWindows& windows, int controlId, int flags);
  // The same for a control that still stands where it was laid out for a client area of
  // laidOutFor (the template's, in a window that opens at a remembered size): the next
  // Reposition puts it where a resize from laidOutFor to the client area then puts it.
  bool AddControl(IChildWindows& windows, int controlId, int flags, const Rect& laidOutFor);
  // false when window is 0 or does not exist.
  bool AddWindow(IChildWindows& windows, WindowHandle window, int flags);
  // Moves every anchored child that still exists, in the order of addition.
  void Reposition(IChildWindows& windows);

  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }
  // 0 <= index < Count().
  const AnchorEntry& Entry(int index) const { return m_entries[index]; }

 private:
  bool Add(IChildWindows& windows, WindowHandle child, int controlId, int flags,
           const Rect& laidOutFor);
  void GrowIfFull();

  std::unique_ptr<AnchorEntry[]> m_entries;
  int m_capacity = 0;
  int m_count = 0;
};
