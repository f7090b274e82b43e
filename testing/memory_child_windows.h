#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "layout/child_windows.h"

// Child windows in memory for the layout tests: rectangles, a stacking order (top first), the
// moves made and the repaints asked for. Like the real container it applies a negative extent as
// zero, and it tells a listener when a window's rectangle changes, as a window hears of its own
// size change.
class CMemoryChildWindows : public IChildWindows {
 public:
  struct Move {
    WindowHandle window;
    Rect rect;
  };

  explicit CMemoryChildWindows(Rect client) : client(client) {}

  void Add(WindowHandle window, Rect rect) {
    rects[window] = rect;
    stacking.push_back(window);
  }
  void Remove(WindowHandle window) {
    rects.erase(window);
    stacking.erase(std::find(stacking.begin(), stacking.end(), window));
  }
  bool IsBelow(WindowHandle window, WindowHandle other) const {
    return StackIndex(window) > StackIndex(other);
  }

  Rect ClientRect() override { return client; }
  bool Exists(WindowHandle window) override { return rects.contains(window); }
  Rect WindowRect(WindowHandle window) override { return rects.at(window); }
  void MoveWindow(WindowHandle window, const Rect& rect) override {
    const Rect applied{rect.left, rect.top, std::max(rect.left, rect.right),
                       std::max(rect.top, rect.bottom)};
    moves.push_back({window, applied});
    const bool changed = rects.at(window) != applied;
    rects[window] = applied;
    if (changed && onChanged.contains(window)) onChanged[window]();
  }
  void PlaceBelow(WindowHandle window, WindowHandle neighbour) override {
    if (window == neighbour || !Exists(neighbour)) return;
    stacking.erase(std::find(stacking.begin(), stacking.end(), window));
    stacking.insert(std::find(stacking.begin(), stacking.end(), neighbour) + 1, window);
  }
  void InvalidateParent() override { ++invalidations; }

  Rect client;
  std::map<WindowHandle, Rect> rects;
  std::vector<WindowHandle> stacking;
  std::vector<Move> moves;
  std::map<WindowHandle, std::function<void()>> onChanged;
  int invalidations = 0;

 private:
  long StackIndex(WindowHandle window) const {
    return std::find(stacking.begin(), stacking.end(), window) - stacking.begin();
  }
};
