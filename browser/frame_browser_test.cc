// The frame line chooses the frame whose document the commands search, one level at a time, in
// frames of the same origin and of another (the server's other loopback name), through each
// frame's own bridge; the page in a frame can neither see nor forge that bridge's traffic.
#include <gdk/gdkkeysyms.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/page_test_support.h"
#include "browser/view_input.h"
#include "engine/inspect_element.h"
#include "engine/propose_command.h"
#include "engine/record_command.h"
#include "engine/run_queued_command.h"
#include "tasks/task_table.h"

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
  // A frame of another origin: the focus goes through the top document's posted token.
  ASSERT_EQ(Run("press Escape element that id = field"), EXEC_DONE);
  EXPECT_EQ(Message(), "Key pressed");
  EXPECT_EQ(Read("title element that id = field"), "1");
}

// A frame of another origin refuses the focus to a script that runs no user gesture; press still
// gives it and presses the key there, in a frame of its parent's origin inside it too.
TEST_F(FrameBrowserTest, PressedKeysActInFramesOfEitherOrigin) {
  const std::vector<std::string> frames[] = {
      {"frame that id = same"},
      {"frame that id = cross"},
      {"frame that id = cross", "frame that id = deep"},
  };
  for (const std::vector<std::string>& lines : frames) {
    const std::string frame = lines.back();
    Load("fixtures/frames_form.html");
    // The frames' documents are in place once the nested one answers.
    ASSERT_TRUE(PollUntil([&] {
      ChooseFrame(lines);
      return Run("press Tab element that id = field") == EXEC_DONE &&
             Message() != "Element not found";
    })) << frame;
    EXPECT_EQ(Message(), "Key pressed") << frame;
    EXPECT_EQ(Read("title element that id = next"), "focused") << frame;
    Run("press Enter element that id = plain");
    EXPECT_EQ(Message(), "Element cannot take the focus") << frame;

    ASSERT_EQ(Run("set element = [abc] that id = field"), EXEC_DONE) << frame;
    ASSERT_EQ(Run("press Enter element that id = field"), EXEC_DONE) << frame;
    EXPECT_EQ(Message(), "Key pressed") << frame;
    // Calls into the frame while its submission is under way can keep it from loading: the top
    // document hears of the load instead.
    EXPECT_TRUE(PollUntil([&] {
      return EvaluateInPage(m_explorer.View(), "String(loaded.includes('loaded ?q=abc'))") ==
             "true";
    })) << frame;
    EXPECT_EQ(Read("innerText element that id = query"), "?q=abc") << frame;
  }
}

// A frame's document that went away never answers for the frame. Here the old document's
// pagehide handler holds the web process while the next one commits, so the call sent meanwhile
// reaches the old document's bridge, whose pending message the channel still held: the call is
// answered by the new document.
TEST_F(FrameBrowserTest, AFrameDocumentThatWentAwayAnswersNothingOfIt) {
  Load("fixtures/frames_form.html");
  ChooseFrame({"frame that id = same"});
  const auto navigate = [&](const std::string& query) {
    EvaluateInPage(m_explorer.View(),
                   "document.getElementById('same').src = 'frame_form.html" + query + "'");
  };
  navigate("?slowhide");
  ASSERT_TRUE(PollUntil([&] {
    return Run("innerText element that id = query") == EXEC_DONE && m_result == "?slowhide";
  }));
  navigate("?next");
  WaitOnMainContext([] { return false; }, 300);  // the old document is in its pagehide handler
  EXPECT_EQ(Read("innerText element that id = query"), "?next");
}

// The view's point of the element with id in the frame that the ids of frames lead to (the top
// document for none): the frames' content boxes (past their border and padding) plus the
// element's place in its own page; the frames of the other origin hold the same page at the same
// place as the frame of this origin.
int PointOf(WebKitWebView* view, const std::string& frames, const std::string& id, char axis) {
  const std::string side = axis == 'x' ? "left" : "top";
  const std::string client = axis == 'x' ? "clientLeft" : "clientTop";
  const std::string padding = axis == 'x' ? "paddingLeft" : "paddingTop";
  return std::stoi(EvaluateInPage(
      view, "(() => { let at = 0, w = window; const frames = '" + frames +
                "'.split(' ').filter(f => f); for (const id of frames) { const f = "
                "w.document.getElementById(id); at += f.getBoundingClientRect()." +
                side + " + f." + client + " + parseFloat(w.getComputedStyle(f)." + padding +
                "); w = f.contentWindow; } const d = frames.length ? "
                "document.getElementById('same').contentDocument : document; "
                "const b = d.getElementById('" +
                id + "').getBoundingClientRect(); return String(Math.round(at + b." + side +
                " + 6)); })()"));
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
    const int x = PointOf(m_explorer.View(), c.frames, "inner-btn", 'x');
    const int y = PointOf(m_explorer.View(), c.frames, "inner-btn", 'y');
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

// The user's presses and typing in the frames of both origins and in a nested frame, through
// the view's own pointer and keys, each recorded before the view gets it, as the window's
// recorder does.
class FrameRecordBrowserTest : public FrameBrowserTest {
 protected:
  void SetUp() override {
    FrameBrowserTest::SetUp();
    m_page.SetUserChangeListener([this] { ++m_noted; });
    m_frame = RecordingFrame{{}, m_page.TopDocumentLoads()};
  }

  // A left click on the element with id in the frame that the ids of frames lead to.
  void Click(const std::string& frames, const std::string& id) {
    const int x = PointOf(View(), frames, id, 'x'), y = PointOf(View(), frames, id, 'y');
    Write(RecordUserChanges(m_page, m_page, m_frame, ViewPoint{x, y}, true));
    SendReleased([&] {
      for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) SendButton(type, x, y);
    });
  }

  void Type(const std::string& text) {
    for (const char c : text) SendReleased([&] { SendKey(gdk_unicode_to_keyval(c)); });
  }

  // Tab, recorded as the window records a key that leaves a field.
  void RecordedTab() {
    Write(RecordUserChanges(m_page, m_page, m_frame, ViewPoint{-1, -1}, false, "Tab"));
    SendReleased([&] { SendKey(GDK_KEY_Tab); });
  }

  // Gives the focus to the field of the frame that the ids of frames lead to, as the page may,
  // emptied first.
  void FocusField(const std::string& frames) {
    EvaluateInPage(View(), "(() => { let d = document; for (const id of '" + frames +
                               "'.split(' ')) d = d.getElementById(id).contentDocument; "
                               "const field = d.getElementById('inner-name'); field.value = ''; "
                               "field.focus(); return ''; })()");
  }

  // Tab that the recorder does not see: the field's change is noted by the page's listener.
  void TabNotedByThePage() {
    const int noted = m_noted;
    SendKey(GDK_KEY_Tab);
    ASSERT_TRUE(PollUntil([&] { return m_noted > noted; }));
  }

  // What the recorder does once the page has told of changes.
  void RecordNotedChanges() { Write(RecordUserChanges(m_page, m_page, m_frame, std::nullopt)); }

  std::vector<std::string> m_lines;  // as the record file takes them
  std::vector<std::string> m_notRecorded;

 private:
  WebKitWebView* View() { return m_explorer.View(); }

  void Write(const RecordedChanges& recorded) {
    m_lines.insert(m_lines.end(), recorded.lines.begin(), recorded.lines.end());
    if (recorded.clicked) m_lines.push_back(*recorded.clicked);
    m_notRecorded.insert(m_notRecorded.end(), recorded.notRecorded.begin(),
                         recorded.notRecorded.end());
  }

  // Sends input, and waits until the page has handled it: a pointer or key released in the
  // fixture's documents is counted in its top document.
  void SendReleased(const std::function<void()>& send) {
    const auto released = [&] { return std::stoi(EvaluateInPage(View(), "String(released)")); };
    const int before = released();
    send();
    ASSERT_TRUE(PollUntil([&] { return released() > before; }));
  }

  void SendKey(guint keyval) {
    GtkWidget* widget = GTK_WIDGET(View());
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = ViewKeyEvent(type, gtk_widget_get_window(widget), keyval);
      gtk_widget_event(widget, event);
      gdk_event_free(event);
    }
  }

  // The first button at the point of the view, as the pointer brings it.
  void SendButton(GdkEventType type, int x, int y) {
    GtkWidget* widget = GTK_WIDGET(View());
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    int left = 0, top = 0;
    gdk_window_get_origin(window, &left, &top);
    event->button.x_root = left + x;
    event->button.y_root = top + y;
    event->button.button = 1;
    if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    gtk_widget_event(widget, event);
    gdk_event_free(event);
  }

  RecordingFrame m_frame;
  int m_noted = 0;
};

TEST_F(FrameRecordBrowserTest, ASessionAcrossFramesReplaysOnTheSameElements) {
  Click("", "outer-btn");
  Click("same", "inner-name");
  Type("ab");
  RecordedTab();
  Click("cross", "inner-name");
  Type("cd");
  Click("cross", "inner-btn");  // takes the field's text first
  // The fields of the nested frame and then of the first one take the focus from the page; their
  // changes, the listener's, are taken at once and written in the order they were made.
  FocusField("nest deep");
  Type("ef");
  TabNotedByThePage();
  FocusField("same");
  Type("gh");
  TabNotedByThePage();
  RecordNotedChanges();
  Click("", "outer-btn");
  const std::vector<std::string> expected{
      "click element that id = outer-btn",
      "frame that tagName = IFRAME",
      "click element that id = inner-name",
      "set element = [ab] that id = inner-name",
      "press Tab element that id = inner-name",
      "frame top",
      "frame1 that tagName = IFRAME",
      "click element that id = inner-name",
      "set element = [cd] that id = inner-name",
      "click element that id = inner-btn",
      "frame top",
      "frame2 that tagName = IFRAME",
      "frame that tagName = IFRAME",
      "set element = [ef] that id = inner-name",
      "frame top",
      "frame that tagName = IFRAME",
      "set element = [gh] that id = inner-name",
      "frame top",
      "click element that id = outer-btn",
  };
  EXPECT_EQ(m_lines, expected);
  EXPECT_TRUE(m_notRecorded.empty()) << m_notRecorded.front();

  Load("fixtures/frames_outer.html");
  CTaskTable tasks;
  for (const std::string& line : m_lines) {
    EXPECT_EQ(RunQueuedCommand(m_context, tasks, line), LineOutcome::kDone) << line;
  }
  ChooseFrame({});
  EXPECT_EQ(Read("title element that id = outer-btn"), "2");
  const struct {
    std::vector<std::string> frame;
    std::string typed;
    std::string button;
  } fields[] = {
      {kFrames[0].lines, "gh", ""},
      {kFrames[1].lines, "cd", "clicked"},
      {kFrames[2].lines, "ef", ""},
  };
  for (const auto& field : fields) {
    ChooseFrame(field.frame);
    EXPECT_EQ(Read("title element that id = inner-name"), field.typed);
    EXPECT_EQ(Read("title element that id = inner-btn"), field.button) << field.typed;
  }
}

}  // namespace
