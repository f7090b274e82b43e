#include "app/view_clip.h"

#include <algorithm>

// An empty box gives no width or no height, and so nullopt, without a test of its own.
std::optional<Rect> ClipToView(const Rect& view, const ElementBox& box) {
  const Rect rect{std::max(view.left + box.x, view.left), std::max(view.top + box.y, view.top),
                  std::min(view.left + box.x + box.width, view.right),
                  std::min(view.top + box.y + box.height, view.bottom)};
  if (rect.Width() <= 0 || rect.Height() <= 0) return std::nullopt;
  return rect;
}
