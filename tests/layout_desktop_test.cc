// The pane area of the real window: the two splitter strips dragged with the pointer, and the
// window resized from outside. Positions are read from the screen: the test page paints the
// whole browser magenta, and the strips show the window's own background.
#include <gtest/gtest.h>

#include "tests/desktop_support.h"

namespace desktop {
namespace {

// A row of the pane area that crosses the information pane and the browser, and a column that
// crosses the log pane and the browser.
constexpr int kRowBelowLog = 240;
constexpr int kColumnRightOfInfo = 300;

class LayoutDesktopTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (HasFatalFailure()) return;
    velmora = Open(server.FixtureUrl("desktop_panes.html"));
    ASSERT_TRUE(velmora) << "no velmora window";
    ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, kBrowserAtStart));
    background = velmora->PixelAt({kBrowserAtStart.left - kStrip / 2, kRowBelowLog});
  }

  // The strip across the pane area at `at` along its axis is kStrip pixels of window
  // background, with something else right before it (unless it lies at the start). The screen
  // may still be catching up with the layout, so this waits for it.
  void ExpectStrip(bool vertical, int at) {
    auto pixel = [&](int along) {
      return vertical ? velmora->PixelAt({along, kRowBelowLog})
                      : velmora->PixelAt({kColumnRightOfInfo, along});
    };
    const int start = vertical ? 0 : kTopBand;
    auto stripShows = [&] {
      for (int i = 0; i < kStrip; ++i)
        if (pixel(at + i) != background) return false;
      return at == start || pixel(at - 1) != background;
    };
    if (WaitUntil(stripShows)) return;
    testing::Message pixels;
    for (int along = std::max(start, at - 2); along < at + kStrip + 2; ++along)
      pixels << along << ":" << std::hex << pixel(along) << std::dec << " ";
    ADD_FAILURE() << (vertical ? "vertical" : "horizontal") << " strip not at " << at
                  << "; background " << std::hex << background << std::dec << ", pixels " << pixels;
  }

  // A client size and the page that the address line then loads, painted in colour.
  struct Size {
    int width, height;
    const char* page;
    uint32_t colour;
  };

  // The edits end 63 pixels before the right edge, where the buttons begin: a command typed at
  // the command line's end runs with the execute button, and an address typed at the address
  // line's end loads with the goto button. A click within an edit's inner padding would not
  // reach its text; a click that missed an edit would leave the keys to the control that had
  // the focus before, and nothing would follow.
  void UseTheTopBand(const Size& s) {
    const int areaWidth = std::max(s.width, kClientWidth);
    const int areaHeight = std::max(s.height, kClientHeight);
    const int editEnd = s.width - 90;
    const int button = s.width - 28;
    const std::string command = "click element that id = absent-" + std::to_string(s.width);
    velmora->ReplaceText({editEnd, kCommandEdit.y}, command);
    velmora->Click({button, kExecuteButton.y});
    EXPECT_TRUE(WaitUntil([&] {
      const std::vector<std::string> lines = app.LogLines();
      return lines.size() >= 2 && lines[lines.size() - 2].ends_with("\t" + command) &&
             lines.back().ends_with("\tElement not found");
    }));

    velmora->ReplaceText({editEnd, kAddressEdit.y}, server.FixtureUrl(s.page));
    velmora->Click({button, kGotoButton.y});
    EXPECT_TRUE(velmora->WaitForColourBounds(s.colour, Rect{247, 181, s.width, s.height}, areaWidth,
                                             areaHeight));
  }

  std::unique_ptr<CVelmora> velmora;
  uint32_t background = 0;
};

struct Drag {
  int from, to;
  std::optional<Rect> browser;  // none: collapsed
  int strip;                    // where the strip ends up
};

// Pressing kStrip / 2 into a strip grabs it; the strip then centres on the pointer, and within
// 32 pixels of an end it snaps there, collapsing the pane on that side.
TEST_F(LayoutDesktopTest, DraggingTheVerticalStripMovesTheInfoPaneBoundary) {
  const Drag drags[] = {
      {244, 300, Rect{303, 181, 483, 299}, 297},
      {300, 20, Rect{6, 181, 483, 299}, 0},  // the information pane collapses
      {3, 200, Rect{203, 181, 483, 299}, 197},
      {200, 470, std::nullopt, 477},  // the log pane and the browser collapse
      {480, 150, Rect{153, 181, 483, 299}, 147},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(testing::Message() << "drag from x " << d.from << " to " << d.to);
    velmora->Drag({d.from, kRowBelowLog}, {d.to, kRowBelowLog});
    ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, d.browser));
    ExpectStrip(true, d.strip);
  }
  // The panes that came back from nothing still take the pointer: the bars stay below them.
  // Both get their text before either is read, so that one control cannot pass for both.
  velmora->ReplaceText(kInfoPane, "information");
  velmora->ReplaceText(kLogPane, "log");
  EXPECT_EQ(velmora->CopyText(kInfoPane), "information");
  EXPECT_EQ(velmora->CopyText(kLogPane), "log");
}

TEST_F(LayoutDesktopTest, DraggingTheHorizontalStripMovesTheLogPaneBoundary) {
  const Drag drags[] = {
      {178, 220, Rect{247, 223, 483, 299}, 217},
      {220, 60, Rect{247, 58, 483, 299}, 52},  // the log pane collapses
      {55, 150, Rect{247, 153, 483, 299}, 147},
      {150, 295, std::nullopt, 293},  // the browser collapses
      {296, 200, Rect{247, 203, 483, 299}, 197},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(testing::Message() << "drag from y " << d.from << " to " << d.to);
    velmora->Drag({kColumnRightOfInfo, d.from}, {kColumnRightOfInfo, d.to});
    ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, d.browser));
    ExpectStrip(false, d.strip);
  }
}

// Resizing stretches the two edits and keeps the buttons at the right edge; the information
// pane keeps its width and the log pane its height, and the browser takes the difference. The
// edits and buttons are found where they should be by typing and clicking there.
TEST_F(LayoutDesktopTest, ResizingStretchesTheEditsAndKeepsThePaneSizes) {
  const Size sizes[] = {
      {640, 420, "desktop_other.html", kCyan},
      {400, 250, "desktop_panes.html", kMagenta},
  };
  uint32_t shown = kMagenta;
  for (const Size& s : sizes) {
    SCOPED_TRACE(testing::Message() << "client " << s.width << " x " << s.height);
    const int areaWidth = std::max(s.width, kClientWidth);
    const int areaHeight = std::max(s.height, kClientHeight);
    velmora->ResizeClient(s.width, s.height);
    ASSERT_TRUE(velmora->WaitForColourBounds(shown, Rect{247, 181, s.width, s.height}, areaWidth,
                                             areaHeight));
    ExpectStrip(true, 241);
    ExpectStrip(false, 175);
    UseTheTopBand(s);
    shown = s.colour;
  }
}

// After a restart at a remembered size the edits and buttons stand where a resize from the
// first size puts them, and follow later resizes the same way.
TEST_F(LayoutDesktopTest, TheTopBandFitsTheRememberedSizeAfterARestart) {
  constexpr int kWidth = 1200, kHeight = 700;
  velmora->ResizeClient(kWidth, kHeight);
  ASSERT_TRUE(
      velmora->WaitForColourBounds(kMagenta, Rect{247, 181, kWidth, kHeight}, kWidth, kHeight));
  velmora->Key("Escape");
  ASSERT_EQ(velmora->WaitForExit(), 0);
  velmora = std::make_unique<CVelmora>(
      app, std::vector<std::string>{"--start-url", server.FixtureUrl("desktop_panes.html")});
  ASSERT_TRUE(velmora->WaitForWindow(kWidth, kHeight));
  ASSERT_TRUE(
      velmora->WaitForColourBounds(kMagenta, Rect{247, 181, kWidth, kHeight}, kWidth, kHeight));
  UseTheTopBand({kWidth, kHeight, "desktop_other.html", kCyan});

  velmora->ResizeClient(900, 600);
  ASSERT_TRUE(velmora->WaitForColourBounds(kCyan, Rect{247, 181, 900, 600}, kWidth, kHeight));
  UseTheTopBand({900, 600, "desktop_panes.html", kMagenta});
}

}  // namespace
}  // namespace desktop
