// The frame line chooses the frame whose document the commands search, one level at a time, in
// frames of the same origin and of another (the server's other loopback name), through each
// frame's own bridge; the page in a frame can neither see nor forge that bridge's traffic.
#include <string>
#include <vector>

#include "browser/page_test_support.h"
#include "engine/inspect_element.h"
#include "engine/propose_command.h"

namespace {

class FrameBrowserTest : public CommandBrowserTest {
 protected:
  void SetUp() override {
    CommandBrowserTest::SetUp();
    m_page.onTopFrameAgain = [this] { ++m_topAgain; };
    Load("fixtures/frames_outer.html");
  }

  // Runs the frame lines from the top document, each of which must be done.
  void ChooseFrame(const std::vector<std::string>& lines) {
    ASSERT_EQ(Run("frame top"), EXEC_DONE);
    for (const std::string& line : lines) {
      ASSERT_EQ(Run(line), EXEC_DONE) << line << ": " << Message();
      EXPECT_EQ(Message(), "Frame chosen") << line;
    }
  }

  int m_topAgain = 0;
};

struct FrameCase {
  std::vector<std::string> lines;
  std::string frame;  // as the information pane names it
};

const FrameCase kFrames[] = {
    {{"frame that id = same"}, "0"},
    {{"frame1 that tagName = IFRAME"}, "1"},  // another origin
    {{"frame that id = nest", "frame that id = deep"}, "2/0"},
};

TEST_F(FrameBrowserTest, ACommandInAChosenFrameActsOnThatFramesElementAlone) {
  EXPECT_EQ(Run("click element that id = inner-btn"), EXEC_NOT_FOUND);
  for (const FrameCase& chosen : kFrames) {
    Load("fixtures/frames_outer.html");
    ChooseFrame(chosen.lines);
    EXPECT_EQ(FrameText(m_page.CurrentFrame()), chosen.frame);
    ASSERT_EQ(Run("click element that id = inner-btn"), EXEC_DONE) << chosen.frame;
    EXPECT_EQ(Message(), "Element clicked");
    EXPECT_NE(m_panes.info.find("id[inner-btn]\r\n"), std::string::npos) << m_panes.info;
    EXPECT_NE(m_panes.info.find("frame[" + chosen.frame + "]\r\n"), std::string::npos)
        << m_panes.info;
    // Each frame's button, read in its own frame: only the chosen one was clicked.
    for (const FrameCase& other : kFrames) {
      ChooseFrame(other.lines);
      EXPECT_EQ(Read("title element that id = inner-btn"), &other == &chosen ? "clicked" : "")
          << "clicked in " << chosen.frame << ", read in " << other.frame;
    }
    ASSERT_EQ(Run("frame top"), EXEC_DONE);
    EXPECT_EQ(Message(), "Top frame chosen");
    EXPECT_TRUE(m_page.CurrentFrame().empty());
    EXPECT_EQ(Read("id element that className = b"), "outer-btn");
  }
}

TEST_F(FrameBrowserTest, ALineThatFindsNoFrameElementChangesNothing) {
  ChooseFrame({"frame that id = nest"});
  const struct {
    std::string line;
    std::string message;
  } cases[] = {
      {"frame that id = nest-text", "Not a frame or iframe element"},
      {"frame that id = same", "Element not found"},  // the top document's, not this frame's
      {"frame top that id = deep", "No motion"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), c.message == "No motion" ? EXEC_DONE : EXEC_NOT_FOUND) << c.line;
    EXPECT_EQ(Message(), c.message) << c.line;
    EXPECT_EQ(FrameText(m_page.CurrentFrame()), "2") << c.line;
  }
}

TEST_F(FrameBrowserTest, ALoadOfTheTopDocumentMakesTheTopCurrentAgain) {
  ChooseFrame({"frame that id = same"});
  EXPECT_EQ(m_topAgain, 0);
  Load("fixtures/frames_outer.html");
  EXPECT_TRUE(m_page.CurrentFrame().empty());
  EXPECT_EQ(m_topAgain, 1);
  EXPECT_EQ(Read("id element that className = b"), "outer-btn");
}

TEST_F(FrameBrowserTest, AHostilePageInAFrameCanNeitherSeeNorForgeTheBridgesTraffic) {
  ChooseFrame({"frame that id = hostile"});
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Read("innerText element that tagName = SPAN"), "no handler");
    WaitOnMainContext([] { return false; }, 10);  // the page's forgeries keep coming meanwhile
  }
  ASSERT_EQ(Run("click element that id = inner-btn"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
  EXPECT_EQ(Read("title element that id = inner-btn"), "clicked");
  EXPECT_EQ(Run("click element that id = forged"), EXEC_NOT_FOUND);
}

// The view's point of the inner button of each frame: the frame's content box (past its border
// and padding) plus the button's place in its own page; the frames of the other origin hold the
// same page at the same place as the frame of this origin.
int PointOfButton(WebKitWebView* view, const std::string& frames, char axis) {
  const std::string side = axis == 'x' ? "left" : "top";
  const std::string client = axis == 'x' ? "clientLeft" : "clientTop";
  const std::string padding = axis == 'x' ? "paddingLeft" : "paddingTop";
  return std::stoi(EvaluateInPage(
      view, "(() => { let at = 0, w = window; for (const id of '" + frames +
                "'.split(' ')) { const f = w.document.getElementById(id); at += "
                "f.getBoundingClientRect()." +
                side + " + f." + client + " + parseFloat(w.getComputedStyle(f)." + padding +
                "); w = f.contentWindow; } const b = document.getElementById('same')"
                ".contentDocument.getElementById('inner-btn').getBoundingClientRect(); "
                "return String(Math.round(at + b." +
                side + " + 6)); })()"));
}

TEST_F(FrameBrowserTest, TheProposalForAnElementInAFrameLeadsThereAndActsOnItAlone) {
  const struct {
    std::string frames;  // the ids of the frame elements down to the button's frame
    FramePath searched;  // the frame searched when the element is inspected
    std::string proposal;
    std::string frame;  // of the button, as the information pane names it
  } cases[] = {
      {"same", {}, "frame that tagName = IFRAME\nclick element that id = inner-btn", "0"},
      {"cross", {}, "frame1 that tagName = IFRAME\nclick element that id = inner-btn", "1"},
      {"nest deep",
       {},
       "frame2 that tagName = IFRAME\nframe that tagName = IFRAME\nclick element that id = "
       "inner-btn",
       "2/0"},
      {"nest deep", {2}, "frame that tagName = IFRAME\nclick element that id = inner-btn", "2/0"},
      {"cross",
       {0},
       "frame top\nframe1 that tagName = IFRAME\nclick element that id = inner-btn",
       "1"},
      {"same", {0}, "click element that id = inner-btn", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames + " from " + FrameText(c.searched));
    Load("fixtures/frames_outer.html");
    for (const int index : c.searched) {
      // The frames of the fixture are chosen by their rank among its iframes.
      ASSERT_EQ(Run("frame" + std::to_string(index) + " that tagName = IFRAME"), EXEC_DONE);
    }
    const int x = PointOfButton(m_explorer.View(), c.frames, 'x');
    const int y = PointOfButton(m_explorer.View(), c.frames, 'y');
    ElementProperties inspected;
    ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, x, y, &inspected));
    EXPECT_EQ(inspected.id, "inner-btn");
    EXPECT_NE(m_panes.info.find("frame[" + c.frame + "]\r\n"), std::string::npos) << m_panes.info;
    EXPECT_FALSE(m_page.LastElementBox().Empty());
    const std::optional<std::string> proposal = ProposeCommandAt(m_page, m_page, x, y, inspected);
    ASSERT_EQ(proposal.value_or("none"), c.proposal);
    // Its lines, run as Enter runs them, click that button alone.
    for (size_t start = 0; start < proposal->size();) {
      const size_t end = std::min(proposal->find('\n', start), proposal->size());
      ASSERT_EQ(Run(proposal->substr(start, end - start)), EXEC_DONE) << Message();
      start = end + 1;
    }
    EXPECT_EQ(Message(), "Element clicked");
    EXPECT_EQ(FrameText(m_page.CurrentFrame()), c.frame);
    for (const FrameCase& other : kFrames) {
      ChooseFrame(other.lines);
      EXPECT_EQ(Read("title element that id = inner-btn"), other.frame == c.frame ? "clicked" : "")
          << other.frame;
    }
  }
}

std::string BoxText(const ElementBox& box) {
  if (box.Empty()) return "none";
  return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) +
         "x" + std::to_string(box.height);
}

// The box of an element in a frame, as a command and as the inspector leave it, is where the
// view shows the element: moved by where each frame's viewport begins (past its element's
// border and padding, with each document's scroll) and cut to the part of each frame that its
// parent shows. Each frame of frames_scrolled.html holds frame_scrolled_inner.html, whose
// elements begin at (50, 130) of the view in the frame of the same origin, at (300, 130) in the
// frame of the other, and at (568, 173) in the nested one, whose outer frame shows it down to
// y 290 only.
TEST_F(FrameBrowserTest, TheBoxOfAnElementInAFrameIsWhereTheViewShowsIt) {
  const std::vector<std::string> same{"frame that id = same"}, cross{"frame that id = cross"},
      nest{"frame that id = nest", "frame that id = deep"};
  const struct {
    std::string name;
    std::vector<std::string> frames;
    std::string top;  // run in the top document once the frames are chosen
    std::string id;
    std::string box;
  } cases[] = {
      {"same origin", same, "", "target", "70,200 40x20"},
      {"other origin", cross, "", "target", "320,200 40x20"},
      {"nested", nest, "", "target", "588,243 40x20"},
      {"same origin, top scrolled", same, "scrollTo(0, 100)", "target", "70,100 40x20"},
      {"other origin, top scrolled", cross, "scrollTo(0, 100)", "target", "320,100 40x20"},
      {"nested, top scrolled", nest, "scrollTo(0, 100)", "target", "588,143 40x20"},
      {"frame element moved", same, "document.getElementById('same').style.left = '90px'", "target",
       "110,200 40x20"},
      {"cut by the top document's view", same, "scrollTo(0, 215)", "target", "70,0 40x5"},
      {"cut by the outer frame's view", nest, "", "low", "588,283 40x7"},
      {"out of its frame's view", same, "", "far", "none"},
      {"out of the nested frame's view", nest, "", "far", "none"},
      {"in a frame out of the top document's view", cross, "scrollTo(0, 400)", "target", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load("fixtures/frames_scrolled.html");
    ChooseFrame(c.frames);
    EvaluateInPage(m_explorer.View(), c.top + "; ''");
    ASSERT_EQ(Run("click element that id = " + c.id), EXEC_DONE) << Message();
    const ElementBox box = m_page.LastElementBox();
    EXPECT_EQ(BoxText(box), c.box);
    if (box.Empty()) continue;
    // The inspector, from the top document, finds the same element in the same place.
    ASSERT_EQ(Run("frame top"), EXEC_DONE);
    ElementProperties inspected;
    ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, box.x + box.width / 2,
                                 box.y + box.height / 2, &inspected));
    EXPECT_EQ(inspected.id, c.id);
    EXPECT_EQ(BoxText(m_page.LastElementBox()), c.box) << "inspected";
  }
}

}  // namespace
