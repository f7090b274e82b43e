/*
 * Drives CSplitterBar against an in-memory set of child windows and checks the rectangles,
 * stacking, repaints and position that result. Window moves reach a bar through per-handle
 * callbacks that call OnSize, standing in for the caller's duty to forward size changes; pointer
 * events are passed to the bar directly. The cases run from hit testing and dragging through
 * shrinking and refused creation to two nested bars that resize each other through those
 * callbacks.
 */
#include "layout/splitter_bar.h"

#include <gtest/gtest.h>

#include "layout/anchor_layout.h"
#include "testing/memory_child_windows.h"

namespace {

constexpr WindowHandle kFirst = 1003;
constexpr WindowHandle kSecond = 1005;
constexpr WindowHandle kBar = 2001;

// One bar over the region (0, 52) of width x height, with two panes on top of it.
class SplitterBarTest : public testing::Test {
 protected:
  void Create(int kind, int width, int height, int pos) {
    windows.Add(kFirst, {0, 0, 10, 10});
    windows.Add(kSecond, {0, 0, 10, 10});
    windows.Add(kBar, {});
    // Wired before CreateBar, which moves the bar's window while both panes are still 0, so that
    // early OnSize moves no pane. Resize depends on this callback to reach the bar.
    windows.onChanged[kBar] = [this] { bar.OnSize(); };
    ASSERT_TRUE(bar.CreateBar(windows, kBar, kind, 0, 52, width, height, pos, 6, kFirst, kSecond));
  }
  void Resize(int width, int height) { windows.MoveWindow(kBar, {0, 52, width, 52 + height}); }
  // Passes u as x with y at 0, so it can only start a drag on a vertical bar.
  void DragFrom(int u) { ASSERT_TRUE(bar.OnLButtonDown(u, 0)); }

  CMemoryChildWindows windows{{0, 0, 483, 299}};
  CSplitterBar bar;
};

TEST_F(SplitterBarTest, StripIsStrictlyBetweenItsEdges) {
  struct Case {
    int kind;
    int x, y;
    bool onStrip;
  };
  // With the strip at 100 and 6 wide, 101 to 105 hit and the edges 100 and 106 miss. The points
  // with 103 on the other axis show that only the coordinate along the drag axis counts.
  const Case cases[] = {
      {BAR_VERTICAL, 100, 0, false},   {BAR_VERTICAL, 101, 0, true},
      {BAR_VERTICAL, 105, 0, true},    {BAR_VERTICAL, 106, 0, false},
      {BAR_VERTICAL, 50, 103, false},  {BAR_HORIZONTAL, 0, 100, false},
      {BAR_HORIZONTAL, 0, 101, true},  {BAR_HORIZONTAL, 0, 105, true},
      {BAR_HORIZONTAL, 0, 106, false}, {BAR_HORIZONTAL, 103, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.x << ", " << c.y);
    // Fresh objects hide the fixture's: a press that hits leaves its bar dragging, which would
    // spoil the Dragging check of a later miss.
    CMemoryChildWindows windows({0, 0, 483, 299});
    windows.Add(kBar, {});
    CSplitterBar bar;
    ASSERT_TRUE(bar.CreateBar(windows, kBar, c.kind, 0, 52, 400, 200, 100, 6, 0, 0));

    EXPECT_EQ(bar.WantsSizingCursor(c.x, c.y), c.onStrip);
    EXPECT_EQ(bar.OnLButtonDown(c.x, c.y), c.onStrip);
    EXPECT_EQ(bar.Dragging(), c.onStrip);
  }
}

TEST_F(SplitterBarTest, DragCentresTheStripAndSnapsToTheEnds) {
  Create(BAR_VERTICAL, 400, 200, 100);
  struct Case {
    int u;
    int pos;
  };
  // The strip's start is u - 3, half its width. 34 gives 31, under the snap distance of 32, so 0;
  // 35 gives 32 and stays. At the far end the limit is 400 - 6 - 32 = 362: 365 just reaches it,
  // while 366 gives 363 and snaps to 394.
  const Case cases[] = {{200, 197}, {34, 0},  {35, 32},    {365, 362},
                        {366, 394}, {-50, 0}, {1000, 394}, {3, 0}};
  // One press serves all the cases, since the drag runs until OnLButtonUp.
  DragFrom(101);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    const int invalidations = windows.invalidations;

    bar.OnMouseMove(c.u, 0);

    EXPECT_EQ(bar.Pos(), c.pos);
    EXPECT_EQ(windows.rects[kFirst], (Rect{0, 52, c.pos, 252}));
    EXPECT_EQ(windows.rects[kSecond], (Rect{c.pos + 6, 52, 400, 252}));
    EXPECT_EQ(windows.invalidations, invalidations + 1);
  }
  bar.OnLButtonUp();
  EXPECT_FALSE(bar.Dragging());

  // The collapsed first pane opens again from the strip, still 6 pixels wide.
  DragFrom(3);
  bar.OnMouseMove(150, 0);
  bar.OnLButtonUp();
  // The button is up, so this move is ignored and the position stays at 150 - 3 = 147.
  bar.OnMouseMove(300, 0);
  EXPECT_EQ(bar.Pos(), 147);
  EXPECT_EQ(windows.rects[kFirst], (Rect{0, 52, 147, 252}));
}

TEST_F(SplitterBarTest, BarTooShortForAMiddlePositionSnapsToAnEnd) {
  struct Case {
    int extent;
    bool nearEndReachable;
  };
  // The far-end check runs last and wins. For 60 its limit is 22, so a position below 32 becomes 0
  // and any other 54. For 30 the limit is -8, which even 0 exceeds, so the strip always ends at
  // 24.
  for (const Case c : {Case{60, true}, Case{30, false}}) {
    SCOPED_TRACE(c.extent);
    CMemoryChildWindows windows({0, 0, 483, 299});
    windows.Add(kBar, {});
    CSplitterBar bar;
    ASSERT_TRUE(bar.CreateBar(windows, kBar, BAR_HORIZONTAL, 0, 52, 400, c.extent, 10, 6, 0, 0));
    ASSERT_TRUE(bar.OnLButtonDown(0, 11));
    bool reachedNearEnd = false;
    for (int u = -10; u <= c.extent + 10; ++u) {
      bar.OnMouseMove(0, u);
      EXPECT_TRUE(bar.Pos() == 0 || bar.Pos() == c.extent - 6) << "u " << u << ": " << bar.Pos();
      reachedNearEnd = reachedNearEnd || bar.Pos() == 0;
    }
    EXPECT_EQ(reachedNearEnd, c.nearEndReachable);
  }
}

TEST_F(SplitterBarTest, ShrinkingBelowThePositionClampsItForGood) {
  Create(BAR_HORIZONTAL, 483, 247, 123);

  // The position is clamped to the extent itself, 100, not to the extent less the strip. The
  // second pane would then run from 158 up to 152, and its negative height is applied as zero.
  Resize(483, 100);
  EXPECT_EQ(bar.Pos(), 100);
  EXPECT_EQ(windows.rects[kFirst], (Rect{0, 52, 483, 152}));
  EXPECT_EQ(windows.rects[kSecond], (Rect{0, 158, 483, 158}));

  Resize(483, 247);
  EXPECT_EQ(bar.Pos(), 100);
  EXPECT_EQ(windows.rects[kSecond], (Rect{0, 158, 483, 299}));
}

TEST_F(SplitterBarTest, ZeroExtentKeepsThePosition) {
  Create(BAR_HORIZONTAL, 483, 247, 123);
  // A copy, holding the bar's own rectangle as well as the panes'.
  const auto before = windows.rects;

  Resize(0, 0);
  EXPECT_EQ(bar.Pos(), 123);
  Resize(483, 247);

  EXPECT_EQ(windows.rects, before);
}

TEST_F(SplitterBarTest, WithoutAWindowNothingIsCreatedOrMoved) {
  windows.Add(kFirst, {1, 2, 3, 4});
  EXPECT_FALSE(bar.CreateBar(windows, 0, BAR_VERTICAL, 0, 52, 400, 200, 100, 6, kFirst, 0));
  // kBar has not been added yet, so the handle is refused as not existing; below, with the window
  // present, it is the unknown kind 3 that fails.
  EXPECT_FALSE(bar.CreateBar(windows, kBar, BAR_VERTICAL, 0, 52, 400, 200, 100, 6, kFirst, 0));
  windows.Add(kBar, {});
  EXPECT_FALSE(bar.CreateBar(windows, kBar, 3, 0, 52, 400, 200, 100, 6, kFirst, 0));

  // Stores the handles but returns before any stacking or layout, because the bar has no window.
  bar.SetPanes(kFirst, 0);
  bar.OnSize();

  EXPECT_TRUE(windows.moves.empty());
  EXPECT_EQ(windows.invalidations, 0);
  EXPECT_EQ(bar.Pos(), 0);
}

// The main window's three panes under two nested bars, over the area below its 52-pixel band.
TEST(NestedSplitterBars, InfoPaneLeftLogAboveBrowserRight) {
  constexpr WindowHandle kBrowser = 1000, kInfo = 1003, kLog = 1005;
  constexpr WindowHandle kSplitterH = 2001, kSplitterV = 2002;
  CMemoryChildWindows windows({0, 0, 483, 299});
  windows.Add(kLog, {0, 205, 189, 295});
  windows.Add(kInfo, {289, 48, 478, 138});
  windows.Add(kBrowser, {129, 123, 397, 294});
  windows.Add(kSplitterH, {});
  windows.Add(kSplitterV, {});
  CSplitterBar splitterH, splitterV;
  // Both callbacks are needed for nesting: when splitterV moves splitterH's window as its pane,
  // splitterH lays out the log and browser again.
  windows.onChanged[kSplitterH] = [&] { splitterH.OnSize(); };
  windows.onChanged[kSplitterV] = [&] { splitterV.OnSize(); };

  const Rect client = windows.ClientRect();
  const int w = client.right - client.left, h = client.bottom - 52;
  // First laid out over the full 483 pixels; creating splitterV then narrows this bar to start at
  // 241 + 6 = 247. Its own position, 247 / 2 = 123, puts the log's bottom at 175 and the browser's
  // top at 181.
  splitterH.CreateBar(windows, kSplitterH, BAR_HORIZONTAL, client.left, 52, w, h, h / 2, 6, kLog,
                      kBrowser);
  splitterV.CreateBar(windows, kSplitterV, BAR_VERTICAL, client.left, 52, w, h, w / 2, 6, kInfo,
                      kSplitterH);

  EXPECT_EQ(windows.rects[kInfo], (Rect{0, 52, 241, 299}));
  EXPECT_EQ(windows.rects[kSplitterH], (Rect{247, 52, 483, 299}));
  EXPECT_EQ(windows.rects[kLog], (Rect{247, 52, 483, 175}));
  EXPECT_EQ(windows.rects[kBrowser], (Rect{247, 181, 483, 299}));
  for (WindowHandle pane : {kLog, kBrowser}) EXPECT_TRUE(windows.IsBelow(kSplitterH, pane));
  for (WindowHandle pane : {kInfo, kSplitterH}) EXPECT_TRUE(windows.IsBelow(kSplitterV, pane));

  CAnchorLayout anchors;
  // Only the outer bar is anchored; the other windows follow through the callbacks. Both positions
  // stay as they were, so the added width and height go to the panes after each strip.
  ASSERT_TRUE(anchors.AddWindow(windows, kSplitterV, 15));
  windows.client = {0, 0, 800, 600};
  anchors.Reposition(windows);

  EXPECT_EQ(windows.rects[kInfo], (Rect{0, 52, 241, 600}));
  EXPECT_EQ(windows.rects[kLog], (Rect{247, 52, 800, 175}));
  EXPECT_EQ(windows.rects[kBrowser], (Rect{247, 181, 800, 600}));
}

}  // namespace
