/*
 * Checks a table of element boxes against one fixed view, each with its expected rectangle in
 * client coordinates or nullopt.
 */
#include "app/view_clip.h"

#include <gtest/gtest.h>

namespace {

struct ClipCase {
  const char* name;
  ElementBox box;
  std::optional<Rect> expected;
};

// The view sits at (10, 20) to (110, 70) of the client area.
constexpr Rect kView{10, 20, 110, 70};

TEST(ClipToView, KeepsThePartOfTheBoxThatTheViewShows) {
  // The box left of the view only touches its edge: left and right both come to 10, so the width
  // is 0 and nothing is left.
  const ClipCase cases[] = {
      {"inside", {5, 6, 20, 10}, Rect{15, 26, 35, 36}},
      {"over the top left corner", {-5, -8, 20, 10}, Rect{10, 20, 25, 22}},
      {"over the bottom right corner", {90, 40, 30, 30}, Rect{100, 60, 110, 70}},
      {"larger than the view", {-1, -1, 500, 500}, kView},
      {"left of the view", {-30, 5, 30, 10}, std::nullopt},
      {"below the view", {5, 50, 10, 10}, std::nullopt},
      {"empty", {5, 6, 0, 10}, std::nullopt},
      {"negative height", {5, 6, 10, -3}, std::nullopt},
  };
  for (const ClipCase& c : cases) EXPECT_EQ(ClipToView(kView, c.box), c.expected) << c.name;
}

}  // namespace
