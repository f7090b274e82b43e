#include "browser/frame_viewport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A frame at (100, 50) of the top viewport shows all of its 300x200 viewport; inside it, a frame
// whose viewport begins at (-20, 150) of the first one's: scrolled up by 20 in its parent, so
// that its parent shows only the part from (0, 150) to (80, 200) of it.
const FrameViewport kOuter{100, 50, PageRect{100, 50, 300, 200}};
const FrameViewport kInner{-20, 150, PageRect{0, 150, 80, 50}};
// A frame that its parent's viewport shows nothing of (scrolled out of it).
const FrameViewport kOutOfView{0, -400, std::nullopt};

TEST(InTopViewport, MovesTheBoxByEachFramesCornerAndKeepsWhatEachFrameShows) {
  const struct {
    std::string name;
    PageRect box;
    std::vector<FrameViewport> frames;  // from the top down
    std::optional<PageRect> expected;
  } cases[] = {
      {"the top document's", {5, 6, 20, 10}, {}, PageRect{5, 6, 20, 10}},
      {"a frame's", {5, 6, 20, 10}, {kOuter}, PageRect{105, 56, 20, 10}},
      {"cut by the frame's right edge", {290, 6, 20, 10}, {kOuter}, PageRect{390, 56, 10, 10}},
      {"nested", {25, 5, 10, 10}, {kOuter, kInner}, PageRect{105, 205, 10, 10}},
      {"nested, cut where the inner frame leaves its parent's view",
       {10, 40, 30, 30},
       {kOuter, kInner},
       PageRect{100, 240, 20, 10}},
      {"nested, in the part of the inner frame scrolled away",
       {0, 0, 15, 10},
       {kOuter, kInner},
       std::nullopt},
      {"in a frame out of view", {5, 6, 20, 10}, {kOuter, kOutOfView}, std::nullopt},
      {"in a frame inside a frame out of view", {5, 6, 20, 10}, {kOutOfView, kOuter}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(InTopViewport(c.box, c.frames), c.expected) << c.name;
}

TEST(ViewBoxOf, HoldsEveryPixelTheZoomedRectangleTouches) {
  const struct {
    std::string name;
    std::optional<PageRect> rect;
    double zoom;
    ElementBox expected;
  } cases[] = {
      {"whole pixels", PageRect{5, 6, 20, 10}, 1.0, {5, 6, 20, 10}},
      {"parts of pixels", PageRect{5.5, 6.25, 20, 10}, 1.0, {5, 6, 21, 11}},
      {"zoomed", PageRect{5, 6, 20, 10}, 1.5, {7, 9, 31, 15}},
      {"none", std::nullopt, 1.0, {}},
      {"no width", PageRect{5, 6, 0, 10}, 1.0, {}},
  };
  for (const auto& c : cases) {
    const ElementBox box = ViewBoxOf(c.rect, c.zoom);
    EXPECT_EQ(box.x, c.expected.x) << c.name;
    EXPECT_EQ(box.y, c.expected.y) << c.name;
    EXPECT_EQ(box.width, c.expected.width) << c.name;
    EXPECT_EQ(box.height, c.expected.height) << c.name;
  }
}

}  // namespace
