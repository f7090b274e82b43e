/*
 * Converts boxes from a frame's viewport to that of the top document, and from there to whole
 * pixels of the view. A box is moved and clipped one frame at a time, and an empty optional, once
 * it arises, is passed through to the end as an empty box.
 */
#include "browser/frame_viewport.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<PageRect> Intersection(const PageRect& a, const PageRect& b) {
  const double left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  const double right = std::min(a.left + a.width, b.left + b.width);
  const double bottom = std::min(a.top + a.height, b.top + b.height);
  // Rectangles that merely share an edge do not intersect, so a result has a positive width and
  // height.
  if (right <= left || bottom <= top) return std::nullopt;
  return PageRect{left, top, right - left, bottom - top};
}

}  // namespace

std::optional<PageRect> InParentViewport(const PageRect& box, const FrameViewport& frame) {
  if (!frame.shown) return std::nullopt;
  return Intersection({box.left + frame.left, box.top + frame.top, box.width, box.height},
                      *frame.shown);
}

std::optional<PageRect> InTopViewport(const PageRect& box,
                                      const std::vector<FrameViewport>& frames) {
  std::optional<PageRect> placed = box;
  // The frames are listed from the top down, so the walk runs backwards from the innermost, and it
  // stops once nothing is left to show.
  for (auto frame = frames.rbegin(); placed && frame != frames.rend(); ++frame) {
    placed = InParentViewport(*placed, *frame);
  }
  return placed;
}

ElementBox ViewBoxOf(const std::optional<PageRect>& rect, double zoom) {
  if (!rect || rect->width <= 0 || rect->height <= 0) return ElementBox();
  const double left = rect->left * zoom, top = rect->top * zoom;
  const double right = left + rect->width * zoom, bottom = top + rect->height * zoom;
  ElementBox box;
  // Edges are rounded outwards and the size is taken from the rounded edges: left 5 and width 20
  // at zoom 1.5 span 7.5 to 37.5, giving x 7 and width 31.
  box.x = static_cast<int>(std::floor(left));
  box.y = static_cast<int>(std::floor(top));
  box.width = static_cast<int>(std::ceil(right)) - box.x;
  box.height = static_cast<int>(std::ceil(bottom)) - box.y;
  return box;
}
