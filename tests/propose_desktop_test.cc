// The right-click inspector writes the command for the element under the pointer into the
// command line, where Enter runs it; the element inspected, and the element a command acts on,
// is outlined on the screen for a moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/desktop_support.h"

namespace desktop {
namespace {

constexpr uint32_t kGreen = 0x00FF00;    // the twins of desktop_propose.html
constexpr uint32_t kOutline = 0xFF4000;  // the frame that the window draws

// The twins as the browser shows them at start, in client coordinates.
constexpr Rect kFirstTwin{kBrowserAtStart.left + 10, kBrowserAtStart.top + 10,
                          kBrowserAtStart.left + 90, kBrowserAtStart.top + 50};
constexpr Rect kSecondTwin{kBrowserAtStart.left + 110, kBrowserAtStart.top + 10,
                           kBrowserAtStart.left + 190, kBrowserAtStart.top + 50};

bool HasLine(const std::vector<std::string>& lines, const std::string& message) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return IsLogLine(line, message); });
}

// The outline is a frame kFrame pixels wide along the inside of box, and the element's own
// pixels stay in sight within it.
constexpr int kFrame = 2;
::testing::AssertionResult ShowsTheElementInsideAFrame(CVelmora& velmora, const Rect& box) {
  const Point corners[] = {{box.left, box.top}, {box.right - 1, box.bottom - 1}};
  for (const Point& corner : corners)
    if (velmora.PixelAt(corner) != kOutline)
      return ::testing::AssertionFailure() << "no frame at " << corner.x << "," << corner.y;
  const Point inside[] = {{box.left + kFrame, box.top + kFrame},
                          {(box.left + box.right) / 2, (box.top + box.bottom) / 2},
                          {box.right - 1 - kFrame, box.bottom - 1 - kFrame}};
  for (const Point& p : inside)
    if (velmora.PixelAt(p) != kGreen)
      return ::testing::AssertionFailure() << "the element is hidden at " << p.x << "," << p.y;
  return ::testing::AssertionSuccess();
}

class ProposeDesktopTest : public DesktopTest {};

TEST_F(ProposeDesktopTest, RightClickThenEnterClicksTheElementInspected) {
  auto velmora = Open(server.FixtureUrl("desktop_propose.html"));
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(velmora->WaitForColourBounds(
      kGreen, Rect{kFirstTwin.left, kFirstTwin.top, kSecondTwin.right, kSecondTwin.bottom}));

  velmora->Click({kSecondTwin.left + 40, kSecondTwin.top + 20}, 3);
  EXPECT_TRUE(velmora->WaitForColourBounds(kOutline, kSecondTwin)) << "no outline";
  EXPECT_TRUE(ShowsTheElementInsideAFrame(*velmora, kSecondTwin));
  EXPECT_TRUE(velmora->WaitForColourBounds(kOutline, std::nullopt)) << "the outline stayed";
  EXPECT_EQ(velmora->CopyFocusedText(), "click element1 that className = twin");

  velmora->Key("Return");
  EXPECT_TRUE(server.WaitForRequest("/fixtures/desktop_clicked_1"));
  EXPECT_TRUE(velmora->WaitForColourBounds(kOutline, kSecondTwin)) << "the click is not outlined";
  EXPECT_TRUE(WaitUntil([&] { return HasLine(app.LogLines(), "Element clicked"); }));
  EXPECT_TRUE(HasLine(app.LogLines(), "click element1 that className = twin"));
  EXPECT_FALSE(server.Requested("/fixtures/desktop_clicked_0"));
}

// A class that the page adds while the pointer is over an element is left out of its proposal,
// which then still runs once the pointer has left.
TEST_F(ProposeDesktopTest, AHoverClassIsLeftOutOfTheProposal) {
  constexpr uint32_t kLit = 0xFF00FF;
  auto velmora = Open(server.FixtureUrl("desktop_propose_hover.html"));
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(velmora->WaitForColourBounds(
      kGreen, Rect{kFirstTwin.left, kFirstTwin.top, kSecondTwin.right, kSecondTwin.bottom}));

  const Point onSend{kFirstTwin.left + 40, kFirstTwin.top + 20};
  velmora->MoveTo(onSend);
  ASSERT_TRUE(velmora->WaitForColourBounds(kLit, kFirstTwin)) << "the pointer lit nothing";
  velmora->Click(onSend, 3);
  EXPECT_TRUE(WaitUntil([&] {
    return velmora->CopyFocusedText() == "click element that className have hov send";
  })) << velmora->CopyFocusedText();

  velmora->MoveTo(kInfoPane);
  ASSERT_TRUE(velmora->WaitForColourBounds(
      kGreen, Rect{kFirstTwin.left, kFirstTwin.top, kSecondTwin.right, kSecondTwin.bottom}));
  velmora->Key("Return");
  EXPECT_TRUE(server.WaitForRequest("/fixtures/desktop_hover_send"));
  EXPECT_TRUE(WaitUntil([&] { return HasLine(app.LogLines(), "Element clicked"); }));
  EXPECT_FALSE(server.Requested("/fixtures/desktop_hover_cancel"));
}

// The proposal for an element in a frame, of either origin, nested or in an open shadow root:
// its frame lines first, each put into the command line once Enter has run the one before,
// then the element's own line; the click reaches that element alone.
TEST_F(ProposeDesktopTest, EnterRunsTheFrameLinesOfAProposalThenTheElementsLine) {
  auto velmora = Open(server.FixtureUrl("desktop_frames.html"));
  ASSERT_TRUE(velmora);
  const Point browser{kBrowserAtStart.left, kBrowserAtStart.top};

  const struct {
    Point at;  // in the browser
    std::vector<std::string> lines;
    std::string clicked;
  } cases[] = {
      {{30, 22}, {"frame that tagName = IFRAME", "click element that id = inner"}, "same"},
      {{100, 22},
       {"frame top", "frame1 that tagName = IFRAME", "click element that id = inner"},
       "cross"},
      {{175, 27},
       {"frame top", "frame2 that tagName = IFRAME", "frame that tagName = IFRAME",
        "click element that id = inner"},
       "deep"},
      {{25, 72}, {"frame top", "click element that id = shadow-btn"}, "shadow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicked);
    const Point at{browser.x + c.at.x, browser.y + c.at.y};
    ASSERT_TRUE(WaitUntil([&] { return velmora->PixelAt(at) == kGreen; })) << "not shown";
    velmora->Click(at, 3);
    for (const std::string& line : c.lines) {
      ASSERT_TRUE(WaitUntil([&] { return velmora->CopyFocusedText() == line; }))
          << "the command line holds " << velmora->CopyFocusedText() << ", not " << line;
      velmora->Key("Return");
      ASSERT_TRUE(WaitUntil([&] { return HasLine(app.LogLines(), line); })) << line;
    }
    EXPECT_TRUE(server.WaitForRequest("/fixtures/desktop_clicked_" + c.clicked));
  }
  EXPECT_TRUE(HasLine(app.LogLines(), "Element clicked"));
  for (const auto& c : cases)
    EXPECT_TRUE(server.Requested("/fixtures/desktop_clicked_" + c.clicked));
}

// A command on an element of a frame outlines it where the screen shows it: past each frame's
// place, border and padding, with the top document and each frame's document scrolled
// (desktop_frames_scrolled.html puts the element at these boxes of the browser).
TEST_F(ProposeDesktopTest, TheOutlineOfAnElementInAFrameIsWhereTheScreenShowsIt) {
  auto velmora = Open(server.FixtureUrl("desktop_frames_scrolled.html"));
  ASSERT_TRUE(velmora);
  const struct {
    std::string name;
    std::vector<std::string> frames;
    Rect box;  // in the browser
  } cases[] = {
      {"same origin", {"frame that id = same"}, {20, 35, 50, 55}},
      {"other origin", {"frame that id = cross"}, {95, 35, 125, 55}},
      {"nested", {"frame that id = nest", "frame that id = deep"}, {170, 60, 200, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect box{kBrowserAtStart.left + c.box.left, kBrowserAtStart.top + c.box.top,
                   kBrowserAtStart.left + c.box.right, kBrowserAtStart.top + c.box.bottom};
    ASSERT_TRUE(WaitUntil([&] {
      return velmora->PixelAt({(box.left + box.right) / 2, (box.top + box.bottom) / 2}) == kGreen;
    })) << "not shown";
    ASSERT_TRUE(RunCommandWhenThePageTakesIt(*velmora, app.Path(), "frame top"));
    for (const std::string& line : c.frames)
      ASSERT_TRUE(RunCommandWhenThePageTakesIt(*velmora, app.Path(), line)) << line;
    ASSERT_TRUE(
        RunCommandWhenThePageTakesIt(*velmora, app.Path(), "click element that id = inner"));
    EXPECT_TRUE(IsLogLine(app.LogLines().back(), "Element clicked")) << app.LogLines().back();
    EXPECT_TRUE(velmora->WaitForColourBounds(kOutline, box)) << "no outline there";
    EXPECT_TRUE(ShowsTheElementInsideAFrame(*velmora, box));
  }
}

}  // namespace
}  // namespace desktop
