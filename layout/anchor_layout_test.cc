/*
 * Drives CAnchorLayout with CMemoryChildWindows in place of real windows. A test places children,
 * adds them to a layout, which stores their offsets from the client area, then changes
 * windows.client and calls Reposition. Results are read from windows.rects, where the children
 * stand afterwards, and windows.moves, which shows the children that were moved. Adding must come
 * before the change of client area, since the offsets are measured at that moment unless a
 * laidOutFor rectangle is passed.
 */
#include "layout/anchor_layout.h"

#include <gtest/gtest.h>

#include "testing/memory_child_windows.h"

namespace {

constexpr Rect kClient{0, 0, 400, 300};
// 10 from the left, 290 from the right, 20 from the top, 230 from the bottom; 100 x 50.
constexpr Rect kChild{10, 20, 110, 70};
// Not 0, which AddControl refuses; the same number serves as control number and window handle.
constexpr WindowHandle kChildId = 1001;

// For ANCHOR_RIGHT the stored offset is 110 - 400 = -290. At a client width of 600 the right edge
// goes to 600 - 290 = 310, and the kept width of 100 puts the left edge at 210.
TEST(AnchorLayout, RepositionKeepsTheAnchoredEdges) {
  struct Case {
    int flags;
    Rect client;
    Rect expected;
  };
  // Where a stretched child has no room, the layout still asks for the computed edge: at width 250
  // that is 250 - 290 = -40, left of the near edge at 10. The expected 10 is what the window holds
  // once the move has been applied.
  const Case cases[] = {
      {0, {0, 0, 600, 500}, {10, 20, 110, 70}},
      {ANCHOR_LEFT, {0, 0, 600, 500}, {10, 20, 110, 70}},
      {ANCHOR_RIGHT, {0, 0, 600, 500}, {210, 20, 310, 70}},
      {ANCHOR_LEFT | ANCHOR_RIGHT, {0, 0, 600, 500}, {10, 20, 310, 70}},
      {ANCHOR_TOP, {0, 0, 600, 500}, {10, 20, 110, 70}},
      {ANCHOR_BOTTOM, {0, 0, 600, 500}, {10, 220, 110, 270}},
      {ANCHOR_TOP | ANCHOR_BOTTOM, {0, 0, 600, 500}, {10, 20, 110, 270}},
      {ANCHOR_RIGHT | ANCHOR_BOTTOM, {0, 0, 600, 500}, {210, 220, 310, 270}},
      {15, {0, 0, 600, 500}, {10, 20, 310, 270}},
      // Bits above the four anchors are ignored.
      {ANCHOR_RIGHT | 16, {0, 0, 600, 500}, {210, 20, 310, 70}},
      // The client area's own origin counts.
      {15, {100, 50, 700, 550}, {110, 70, 410, 320}},
      // Narrower and lower than the stretched child's margins: the extent is applied as zero.
      {ANCHOR_LEFT | ANCHOR_RIGHT, {0, 0, 250, 200}, {10, 20, 10, 70}},
      {ANCHOR_TOP | ANCHOR_BOTTOM, {0, 0, 250, 200}, {10, 20, 110, 20}},
      {ANCHOR_RIGHT | ANCHOR_BOTTOM, {0, 0, 250, 200}, {-140, -80, -40, -30}},
      // Minimised.
      {ANCHOR_LEFT | ANCHOR_RIGHT, {0, 0, 0, 0}, {10, 20, 10, 70}},
      {ANCHOR_RIGHT, {0, 0, 0, 0}, {-390, 20, -290, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", client " << c.client.right << " x "
                                    << c.client.bottom);
    CMemoryChildWindows windows(kClient);
    windows.Add(kChildId, kChild);
    CAnchorLayout layout;
    ASSERT_TRUE(layout.AddControl(windows, kChildId, c.flags));

    windows.client = c.client;
    layout.Reposition(windows);

    // One move is expected even with no flags: Reposition moves such a child to the place it
    // already has.
    ASSERT_EQ(windows.moves.size(), 1u);
    EXPECT_EQ(windows.moves[0].window, kChildId);
    EXPECT_EQ(windows.rects[kChildId], c.expected);
  }
}

// The top band and pane area of the main window, 483 x 299.
TEST(AnchorLayout, RestoringAfterMinimiseGivesTheSameLayout) {
  CMemoryChildWindows windows({0, 0, 483, 299});
  windows.Add(1001, {0, 0, 420, 22});
  windows.Add(1006, {0, 22, 420, 45});
  windows.Add(1002, {426, 0, 483, 22});
  windows.Add(1004, {426, 22, 483, 45});
  windows.Add(2002, {0, 52, 483, 299});
  CAnchorLayout layout;
  layout.AddControl(windows, 1001, ANCHOR_LEFT | ANCHOR_RIGHT);
  layout.AddControl(windows, 1006, ANCHOR_LEFT | ANCHOR_RIGHT);
  layout.AddControl(windows, 1002, ANCHOR_RIGHT);
  layout.AddControl(windows, 1004, ANCHOR_RIGHT);
  layout.AddWindow(windows, 2002, 15);
  const auto before = windows.rects;

  // With a client area of zero, 1002 keeps its width of 57 and ends at 0, so it starts at -57. The
  // pane 2002 keeps its top at 52 and loses its whole height.
  windows.client = {0, 0, 0, 0};
  layout.Reposition(windows);
  EXPECT_EQ(windows.rects[1002], (Rect{-57, 0, 0, 22}));
  EXPECT_EQ(windows.rects[2002], (Rect{0, 52, 0, 52}));
  windows.client = {0, 0, 483, 299};
  // The lost extents come back because edges anchored on both sides are computed from the stored
  // offsets, not from the current rectangle. A child with one anchor on an axis does depend on its
  // current size, but that was never reduced.
  layout.Reposition(windows);

  EXPECT_EQ(windows.rects, before);
}

// A window that opens at a remembered size with its controls at their template places: anchored
// for the template, they stand where a resize from the template puts them, then and after
// further resizes (shrinking from 1,500 to 1,150 keeps the stretched line's margin).
TEST(AnchorLayout, ControlsLaidOutForTheTemplateFollowTheRestoredSize) {
  const Rect templateClient{0, 0, 483, 299};
  auto topBand = [](CMemoryChildWindows& windows) {
    windows.Add(1001, {0, 0, 420, 22});
    windows.Add(1002, {426, 0, 483, 22});
  };
  auto anchor = [](CAnchorLayout& layout, CMemoryChildWindows& windows, const Rect& laidOutFor) {
    layout.AddControl(windows, 1001, ANCHOR_LEFT | ANCHOR_RIGHT, laidOutFor);
    layout.AddControl(windows, 1002, ANCHOR_RIGHT, laidOutFor);
  };
  // The reference: this window really has the template's size when its controls are added, so its
  // offsets need no correction.
  CMemoryChildWindows fresh(templateClient);
  topBand(fresh);
  CAnchorLayout freshLayout;
  anchor(freshLayout, fresh, templateClient);
  // Already 1500 wide when the controls are added. Measured against the template, the right offset
  // of 1001 is 420 - 483 = -63; measured against this client area it would be 420 - 1500 = -1080,
  // and the line would never stretch.
  CMemoryChildWindows restored({0, 0, 1500, 900});
  topBand(restored);
  CAnchorLayout restoredLayout;
  anchor(restoredLayout, restored, templateClient);

  for (const Rect& client : {Rect{0, 0, 1500, 900}, Rect{0, 0, 1150, 700}}) {
    SCOPED_TRACE(client.right);
    fresh.client = restored.client = client;
    freshLayout.Reposition(fresh);
    restoredLayout.Reposition(restored);
    EXPECT_EQ(restored.rects, fresh.rects);
    // The margin of 63 gives a right edge of 1437 at width 1500 and 1087 at width 1150.
    EXPECT_EQ(restored.rects[1001], (Rect{0, 0, client.right - 63, 22}));
  }
}

// The right offset stays -290 from the time of adding, while the width is read afresh at each
// Reposition. The child is now 30 wide, so it goes from 280 to 310; the vertical axis has no
// anchor and keeps 30 to 90.
TEST(AnchorLayout, SizeChangedElsewhereIsKeptAlongAnAxisWithOneAnchor) {
  CMemoryChildWindows windows(kClient);
  windows.Add(kChildId, kChild);
  CAnchorLayout layout;
  layout.AddControl(windows, kChildId, ANCHOR_RIGHT);
  windows.rects[kChildId] = {50, 30, 80, 90};

  windows.client = {0, 0, 600, 500};
  layout.Reposition(windows);

  EXPECT_EQ(windows.rects[kChildId], (Rect{280, 30, 310, 90}));
}

// A refused child takes no entry. One that disappears later keeps its entry, but Reposition passes
// over it and goes on to the next.
TEST(AnchorLayout, MissingWindowsAreRefusedAndSkipped) {
  CMemoryChildWindows windows(kClient);
  windows.Add(1001, kChild);
  windows.Add(1002, kChild);
  CAnchorLayout layout;

  EXPECT_FALSE(layout.AddControl(windows, 1999, 15));
  EXPECT_FALSE(layout.AddControl(windows, 0, 15));
  EXPECT_FALSE(layout.AddWindow(windows, 0, 15));
  EXPECT_FALSE(layout.AddWindow(windows, 1999, 15));
  EXPECT_EQ(layout.Count(), 0);

  ASSERT_TRUE(layout.AddControl(windows, 1001, ANCHOR_RIGHT));
  ASSERT_TRUE(layout.AddWindow(windows, 1002, ANCHOR_RIGHT));
  // An entry names its child in one way only, and the other field stays 0; Reposition chooses by
  // controlId.
  EXPECT_EQ(layout.Entry(0).controlId, 1001);
  EXPECT_EQ(layout.Entry(0).window, 0);
  EXPECT_EQ(layout.Entry(1).controlId, 0);
  EXPECT_EQ(layout.Entry(1).window, 1002);

  windows.Remove(1001);
  windows.client = {0, 0, 600, 500};
  layout.Reposition(windows);

  ASSERT_EQ(windows.moves.size(), 1u);
  EXPECT_EQ(windows.moves[0].window, 1002);
}

// Room is made just before an entry is stored, so the capacity goes from 0 to 10 with the first
// entry and to 20 with the eleventh.
TEST(AnchorLayout, GrowsByTenSlotsKeepingOrder) {
  CMemoryChildWindows windows(kClient);
  CAnchorLayout layout;
  EXPECT_EQ(layout.Capacity(), 0);

  for (int i = 0; i < 20; ++i) {
    windows.Add(100 + i, {i, 2 * i, 200 + i, 250});
    // i % 16 runs through every combination of the four anchor bits.
    ASSERT_TRUE(layout.AddControl(windows, 100 + i, i % 16));
    EXPECT_EQ(layout.Capacity(), i < 10 ? 10 : 20) << "after entry " << i;
  }

  ASSERT_EQ(layout.Count(), 20);
  // Checked after the second growth, so the first ten entries have been copied to a new array.
  // Each has its own offsets, such as a right offset of (200 + i) - 400 = i - 200, which would
  // show a lost or swapped entry.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const AnchorEntry& entry = layout.Entry(i);
    EXPECT_EQ(entry.controlId, 100 + i);
    EXPECT_EQ(entry.flags, i % 16);
    EXPECT_EQ(entry.leftOffset, i);
    EXPECT_EQ(entry.rightOffset, i - 200);
    EXPECT_EQ(entry.topOffset, 2 * i);
    EXPECT_EQ(entry.bottomOffset, -50);
  }
}

}  // namespace
