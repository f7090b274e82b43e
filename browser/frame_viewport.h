#pragma once

#include <optional>
#include <vector>

#include "engine/page.h"

// A rectangle in the viewport of a document, in the page's coordinates (before the page zoom).
struct PageRect {
  double left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PageRect&) const = default;
};

// Where the viewport of a frame lies in the viewport of its parent document: its corner (past
// the frame element's border and padding, so that the parent's scroll and the element's place
// are in it) and the part of it that the parent's viewport shows, nullopt when none does.
struct FrameViewport {
  double left = 0, top = 0;
  std::optional<PageRect> shown;
};

// box, in the viewport of a frame, in the viewport of the frame's parent: moved by the frame's
// corner and cut to the part of the frame that the parent shows; nullopt when no part of it
// shows there.
std::optional<PageRect> InParentViewport(const PageRect& box, const FrameViewport& frame);

// box, in the viewport of the innermost of frames (from the top document's frame down), in the
// top document's viewport: moved by each frame's corner and cut to the part of each frame that
// its parent shows (InParentViewport at each frame); nullopt when no part of it shows there.
std::optional<PageRect> InTopViewport(const PageRect& box,
                                      const std::vector<FrameViewport>& frames);

// The view's box of rect, whose coordinates the view scales by zoom: every pixel that it touches;
// empty for none.
ElementBox ViewBoxOf(const std::optional<PageRect>& rect, double zoom);
