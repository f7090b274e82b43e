#include "layout/anchor_layout.h"

#include <algorithm>
#include <utility>

namespace {

// The near and far edge of a rectangle along one axis.
struct Span {
  int near, far;
};

// The child's new edges along one axis. An anchored edge gets its stored offset from the
// parent's edge again; with one anchored edge the child keeps its current extent.
Span AnchoredSpan(bool keepNear, bool keepFar, Span child, Span parent, Span offsets) {
  const int extent = child.far - child.near;
  if (keepNear && keepFar) return {parent.near + offsets.near, parent.far + offsets.far};
  if (keepNear) return {parent.near + offsets.near, parent.near + offsets.near + extent};
  if (keepFar) return {parent.far + offsets.far - extent, parent.far + offsets.far};
  return child;
}

}  // namespace

bool CAnchorLayout::AddControl(IChildWindows& windows, int controlId, int flags) {
  return AddControl(windows, controlId, flags, windows.ClientRect());
}

bool CAnchorLayout::AddControl(IChildWindows& windows, int controlId, int flags,
                               const Rect& laidOutFor) {
  if (controlId == 0 || !windows.Exists(controlId)) return false;
  return Add(windows, controlId, controlId, flags, laidOutFor);
}

bool CAnchorLayout::AddWindow(IChildWindows& windows, WindowHandle window, int flags) {
  if (window == 0 || !windows.Exists(window)) return false;
  return Add(windows, window, 0, flags, windows.ClientRect());
}

bool CAnchorLayout::Add(IChildWindows& windows, WindowHandle child, int controlId, int flags,
                        const Rect& laidOutFor) {
  const Rect& client = laidOutFor;
  const Rect rect = windows.WindowRect(child);
  GrowIfFull();
  AnchorEntry& entry = m_entries[m_count];
  entry.controlId = controlId;
  entry.flags = flags;
  entry.leftOffset = rect.left - client.left;
  entry.rightOffset = rect.right - client.right;
  entry.topOffset = rect.top - client.top;
  entry.bottomOffset = rect.bottom - client.bottom;
  entry.window = controlId == 0 ? child : 0;
  ++m_count;
  return true;
}

// The array grows by kGrowthSlots at a time, keeping its entries in order.
void CAnchorLayout::GrowIfFull() {
  if (m_count < m_capacity) return;
  auto grown = std::make_unique<AnchorEntry[]>(m_capacity + kGrowthSlots);
  std::copy(m_entries.get(), m_entries.get() + m_capacity, grown.get());
  m_entries = std::move(grown);
  m_capacity += kGrowthSlots;
}

void CAnchorLayout::Reposition(IChildWindows& windows) {
  const Rect client = windows.ClientRect();
  for (int i = 0; i < m_count; ++i) {
    const AnchorEntry& entry = m_entries[i];
    // A control is looked up afresh by its number each time.
    const WindowHandle child = entry.controlId != 0 ? entry.controlId : entry.window;
    if (child == 0 || !windows.Exists(child)) continue;
    const Rect rect = windows.WindowRect(child);
    const Span x =
        AnchoredSpan(entry.flags & ANCHOR_LEFT, entry.flags & ANCHOR_RIGHT, {rect.left, rect.right},
                     {client.left, client.right}, {entry.leftOffset, entry.rightOffset});
    const Span y =
        AnchoredSpan(entry.flags & ANCHOR_TOP, entry.flags & ANCHOR_BOTTOM, {rect.top, rect.bottom},
                     {client.top, client.bottom}, {entry.topOffset, entry.bottomOffset});
    windows.MoveWindow(child, Rect{x.near, y.near, x.far, y.far});
  }
}
