#pragma once

#include "layout/child_windows.h"

// Dialog units to pixels: one unit is 1.5 pixels on both axes, rounded half away from zero.
constexpr int DialogUnits(int units) { return (units * 3 + (units >= 0 ? 1 : -1)) / 2; }

// A template rectangle (x, y, width, height in dialog units) in pixels; each edge is converted on
// its own, so that adjacent controls stay adjacent.
constexpr Rect DialogRect(int x, int y, int width, int height) {
  return Rect{DialogUnits(x), DialogUnits(y), DialogUnits(x + width), DialogUnits(y + height)};
}
