#include "browser/page_bridge.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_test_support.h"
#include "browser/page_test_support.h"
#include "engine/page_operation.h"

namespace {

std::vector<int> AllPositions(int count) {
  std::vector<int> positions(count);
  std::iota(positions.begin(), positions.end(), 0);
  return positions;
}

class PageBridgeTest : public BrowserTest {
 protected:
  std::string EvaluateInPage(const char* script) {
    return ::EvaluateInPage(m_explorer.View(), script);
  }

  // Begins an operation whose list is the element at a point of the view; found tells whether
  // there is one.
  PageStatus ElementAtPoint(int x, int y, bool* found) {
    int count = 0, position = -1;
    ElementState state;
    const PageStatus status =
        m_page.BeginOperationAtPoint({x, y}, &count, &position, &state, nullptr);
    *found = position == 0 && count == 1;
    return status;
  }

  // Begins an operation and gives the position of the element with that id, or -1.
  int PositionOfId(const std::string& id) {
    int count = 0;
    EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
    std::vector<std::string> ids;
    EXPECT_EQ(m_page.ReadProperty("id", AllPositions(count), &ids), PageStatus::kOk);
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == id) return static_cast<int>(i);
    }
    return -1;
  }

  // Does an action on the element at position in the one call that reads and acts, as for a
  // search that tested none of its texts; kFailed when the call gave no outcome.
  ActionStatus Act(int position, PageAction::Kind kind, long index = 0,
                   const std::string& value = "") {
    PageAction action;
    action.kind = kind;
    action.index = index;
    action.value = value;
    ElementProperties properties;
    ActionStatus outcome = ActionStatus::kFailed;
    m_page.ReadAllThenAct(position, action, &properties, &outcome);
    return outcome;
  }
  ActionStatus Click(int position) { return Act(position, PageAction::Kind::kClick); }
  ActionStatus SelectIndex(int position, long index) {
    return Act(position, PageAction::Kind::kSelectIndex, index);
  }
  ActionStatus SetValue(int position, const std::string& value) {
    return Act(position, PageAction::Kind::kSetValue, 0, value);
  }

  std::string IdAt(int position) {
    ElementProperties properties;
    EXPECT_EQ(m_page.ReadAll(position, &properties), PageStatus::kOk);
    return properties.id;
  }
};

TEST_F(PageBridgeTest, ListsElementsInDocumentOrderWithTheHead) {
  Load("fixtures/bridge_elements.html");
  int count = 0;
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  std::vector<std::string> tags;
  ASSERT_EQ(m_page.ReadProperty("tagName", AllPositions(count), &tags), PageStatus::kOk);
  EXPECT_EQ(tags, (std::vector<std::string>{"HTML", "HEAD", "META", "TITLE", "STYLE", "BODY", "DIV",
                                            "B", "P", "svg", "rect", "SPAN", "SCRIPT"}));
  // Positions may come in any order, repeated or outside the list.
  std::vector<std::string> ids;
  ASSERT_EQ(m_page.ReadProperty("id", {6, 0, 6, count, -1, 9, 10}, &ids), PageStatus::kOk);
  EXPECT_EQ(ids, (std::vector<std::string>{"plain", "root", "plain", "", "", "drawing", "box"}));
}

TEST_F(PageBridgeTest, ReadsEachPropertyAsThePageGivesIt) {
  Load("fixtures/bridge_elements.html");
  int count = 0;
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  const struct {
    int position;
    std::string name, text;
  } cases[] = {
      {6, "id", "plain"},
      {6, "className", "resources resources_1"},
      {6, "title", "一个标题"},
      {6, "tagName", "DIV"},
      {6, "innerText", "势力任务 粗"},
      {6, "outerText", "势力任务 粗"},
      {6, "innerHTML", "势力任务 <b>粗</b>"},
      {6, "outerHTML",
       "<div id=\"plain\" class=\"resources resources_1\" title=\"一个标题\">势力任务 "
       "<b>粗</b></div>"},
      {9, "className", "zy icon"},  // an SVG element's class attribute
      {9, "title", ""},             // SVG elements have no title property
      {9, "innerText", ""},
      {10, "className", ""},
      {8, "id", "bare"},
      {8, "className", ""},
      {8, "title", "\uFFFDx"},  // a lone surrogate set by the page's script
      {11, "title", "\"quotes\" & <tags>"},
      {11, "innerText", "a <b> \"c\""},
      {11, "innerHTML", "a &lt;b&gt; \"c\""},
      {6, "name", ""},  // not one of the properties
      {6, "nodeName", ""},
      {6, "", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    ASSERT_EQ(m_page.ReadProperty(c.name, {c.position}, &texts), PageStatus::kOk) << c.name;
    EXPECT_EQ(texts, std::vector<std::string>{c.text}) << c.position << " " << c.name;
  }

  ElementProperties all;
  ASSERT_EQ(m_page.ReadAll(9, &all), PageStatus::kOk);
  EXPECT_EQ(all.id, "drawing");
  EXPECT_EQ(all.className, "zy icon");
  EXPECT_EQ(all.title, "");
  EXPECT_EQ(all.tagName, "svg");
  EXPECT_EQ(all.innerText, "");
  EXPECT_EQ(all.outerText, "");
  EXPECT_EQ(all.innerHTML, "<rect id=\"box\" width=\"10\" height=\"10\"></rect>");
  EXPECT_EQ(all.outerHTML.rfind("<svg id=\"drawing\" class=\"zy icon\"", 0), 0u) << all.outerHTML;
}

TEST_F(PageBridgeTest, ReadsAllElementsOfALargePageInOneRoundTrip) {
  for (const int divs : {10, 100000}) {
    std::string body = "<!DOCTYPE html><html><head></head><body>";
    for (int i = 0; i < divs; ++i) body += "<div class=\"c" + std::to_string(i) + "\"></div>";
    const std::string path = "many" + std::to_string(divs);
    m_server.AddPage("/" + path, "text/html", body + "</body></html>");
    Load(path);

    const int tripsBefore = m_calls.trips;
    int count = 0;
    ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
    ASSERT_EQ(count, divs + 3);
    std::vector<std::string> classes;
    ASSERT_EQ(m_page.ReadProperty("className", AllPositions(count), &classes), PageStatus::kOk);
    EXPECT_EQ(m_calls.trips - tripsBefore, 2) << divs;
    ASSERT_EQ(classes.size(), static_cast<size_t>(count));
    EXPECT_EQ(classes[3], "c0");
    EXPECT_EQ(classes[count - 1], "c" + std::to_string(divs - 1));
    m_page.EndOperation();
  }
}

// The text is hidden so that the page is not busy laying it out; the time-out is raised because
// this is about size, not speed.
// The first size bytes of text, cut back to the start of a character.
std::string CutAtCharacter(const std::string& text, size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

// A read brings the first megabyte of a property, cut between two characters (here the cut
// falls inside a three-byte character of both texts).
TEST_F(PageBridgeTest, AReadOfTwentyMegabytesOfMarkupBringsTheFirstMegabyte) {
  constexpr size_t kMegabyte = 1024 * 1024;
  const std::string open = "<div id=\"big\" hidden=\"\">";
  std::string text(kMegabyte - open.size() - 1, 'x');
  while (text.size() < 20 * kMegabyte) text += "开";
  m_server.AddPage("/big", "text/html; charset=utf-8",
                   "<!DOCTYPE html><html><head></head><body><div id=\"big\" hidden>" + text +
                       "</div></body></html>");
  Load("big");
  m_page.SetTimeoutMs(kBrowserTestTimeoutMs);
  int count = 0;
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  ASSERT_EQ(count, 4);
  std::vector<std::string> markup;
  ASSERT_EQ(m_page.ReadProperty("outerHTML", {3}, &markup), PageStatus::kOk);
  ASSERT_EQ(markup.size(), 1u);
  EXPECT_EQ(markup[0].size(), kMegabyte - 1);
  EXPECT_TRUE(markup[0] == CutAtCharacter(open + text, kMegabyte));
  ElementProperties all;
  ASSERT_EQ(m_page.ReadAll(3, &all), PageStatus::kOk);
  EXPECT_EQ(all.id, "big");
  EXPECT_TRUE(all.innerHTML == CutAtCharacter(text, kMegabyte));
  EXPECT_TRUE(all.outerHTML == markup[0]);
  // The outerHTML read, then the texts, of which a hidden element's inner and outer text
  // are its whole text content.
  EXPECT_LT(m_calls.answerBytes, int64_t{5 * kMegabyte} + 1024);
}

TEST_F(PageBridgeTest, ClickReachesThePage) {
  Load("fixtures/bridge_controls.html");
  EXPECT_EQ(Click(PositionOfId("counter")), ActionStatus::kDone);
  EXPECT_EQ(Click(PositionOfId("counter")), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.getElementById('counter').dataset.clicks"), "2");
  // An SVG element has no click(): it gets the click event dispatched.
  EXPECT_EQ(Click(PositionOfId("dot")), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.body.dataset.dot"), "clicked");
  int count = 0;
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(Click(count), ActionStatus::kFailed);
  EXPECT_EQ(Click(-1), ActionStatus::kFailed);
}

// A number that names no option leaves the list as it was.
TEST_F(PageBridgeTest, SelectsAnOptionOfADropDownListOnly) {
  Load("fixtures/bridge_controls.html");
  const struct {
    long index;
    ActionStatus status;
    const char* selected;
  } cases[] = {
      {2, ActionStatus::kDone, "2"},
      {0, ActionStatus::kDone, "0"},
      {99, ActionStatus::kNoOption, "0"},
      {1, ActionStatus::kDone, "1"},
      {-5, ActionStatus::kNoOption, "1"},
      {-1, ActionStatus::kNoOption, "1"},
      {4294967298L, ActionStatus::kNoOption, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelectIndex(PositionOfId("list"), c.index), c.status) << c.index;
    EXPECT_EQ(EvaluateInPage("String(document.getElementById('list').selectedIndex)"), c.selected)
        << c.index;
  }
  EXPECT_EQ(SelectIndex(PositionOfId("field"), 1), ActionStatus::kWrongKind);
}

TEST_F(PageBridgeTest, SetsTheValueOfAnInputFieldLiterally) {
  Load("fixtures/bridge_controls.html");
  const std::string value =
      "\"'\\\" \\\\ </script><script>window.ran = 1</script> ${window.ran = 1} `${1}` "
      "'); window.ran = 1; (' \\u0041 势力任务";
  ASSERT_EQ(SetValue(PositionOfId("field"), value), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.getElementById('field').value"), value);
  EXPECT_EQ(EvaluateInPage("String(window.ran)"), "undefined");

  // A textarea is no input field.
  EXPECT_EQ(SetValue(PositionOfId("notes"), "changed"), ActionStatus::kWrongKind);
  EXPECT_EQ(EvaluateInPage("document.getElementById('notes').value"), "unchanged");

  // Bytes that are no UTF-8 arrive as U+FFFD.
  const std::string notUtf8 = std::string("a") + '\xFF' + "b";
  ASSERT_EQ(SetValue(PositionOfId("field"), notUtf8), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.getElementById('field').value"), "a\uFFFDb");
}

TEST_F(PageBridgeTest, TakesTheElementAtAPointOfTheView) {
  Load("fixtures/bridge_point.html");
  bool found = false;
  ASSERT_EQ(ElementAtPoint(120, 120, &found), PageStatus::kOk);
  ASSERT_TRUE(found);
  EXPECT_EQ(IdAt(0), "target");
  std::vector<std::string> texts;
  ASSERT_EQ(m_page.ReadProperty("tagName", {0, 1}, &texts), PageStatus::kOk);
  EXPECT_EQ(texts, (std::vector<std::string>{"DIV", ""}));

  ASSERT_EQ(ElementAtPoint(20, 20, &found), PageStatus::kOk);
  ASSERT_TRUE(found);
  ASSERT_EQ(m_page.ReadProperty("tagName", {0}, &texts), PageStatus::kOk);
  EXPECT_EQ(texts, std::vector<std::string>{"HTML"});

  for (const auto& [x, y] : {std::pair{-5, 10}, std::pair{10, -5}, std::pair{5000, 10}}) {
    found = true;
    ASSERT_EQ(ElementAtPoint(x, y, &found), PageStatus::kOk);
    EXPECT_FALSE(found) << x << "," << y;
  }

  // At twice the zoom the view's point (240, 240) is the page's (120, 120).
  webkit_web_view_set_zoom_level(m_explorer.View(), 2.0);
  ASSERT_TRUE(PollUntil([&] {
    return ElementAtPoint(240, 240, &found) == PageStatus::kOk && found && IdAt(0) == "target";
  }));
  ASSERT_EQ(ElementAtPoint(120, 120, &found), PageStatus::kOk);
  EXPECT_NE(IdAt(0), "target");
}

TEST_F(PageBridgeTest, IsBusyWhileThePageIsLoading) {
  m_server.AddPage("/late.png", "image/png", "", 1500);
  m_server.AddPage("/loading", "text/html",
                   "<!DOCTYPE html><html><body><img src=\"/late.png\"></body></html>");
  Load("fixtures/bridge_point.html");
  int count = 0;
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);

  const int loadsBefore = m_loadsFinished;
  m_explorer.Navigate(m_server.BaseUrl() + "loading");
  // The new document is there (it has asked for its image) while the image still loads.
  ASSERT_TRUE(WaitFor([&] { return !m_server.RequestCookies("/late.png").empty(); }));
  EXPECT_TRUE(m_page.Busy());
  EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kBusy);
  bool found = true;
  EXPECT_EQ(ElementAtPoint(10, 10, &found), PageStatus::kBusy);
  EXPECT_FALSE(found);

  ASSERT_TRUE(WaitFor([&] { return m_loadsFinished > loadsBefore; }));
  EXPECT_FALSE(m_page.Busy());
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(count, 4);
}

// The view's own reload after a crash is disconnected here, so nothing brings the page back
// until the next load.
TEST_F(PageBridgeTest, IsBusyFromTheEndOfItsWebProcessUntilALoadHasFinished) {
  Load("fixtures/bridge_point.html");
  g_signal_handlers_disconnect_matched(
      m_explorer.View(), static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
      g_signal_lookup("web-process-terminated", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr,
      &m_explorer);
  webkit_web_view_terminate_web_process(m_explorer.View());
  ASSERT_FALSE(webkit_web_view_is_loading(m_explorer.View()));  // not loading, yet busy
  int count = 0;
  EXPECT_TRUE(m_page.Busy());
  EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kBusy);
  WaitOnMainContext([] { return false; }, 200);
  EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kBusy);

  Load("fixtures/bridge_point.html");
  EXPECT_FALSE(m_page.Busy());
  EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(count, 6);
}

// The stall button's handler keeps the page's script busy for 3 s: the click was sent, its answer
// does not come in time.
TEST_F(PageBridgeTest, AClickThatIsNotAnsweredInTimeCountsAsSentAndThePageRecovers) {
  Load("fixtures/bridge_controls.html");
  const int stall = PositionOfId("stall");
  ASSERT_GE(stall, 0);
  m_page.SetTimeoutMs(1000);

  int ticks = 0;
  const guint ticker = g_timeout_add(
      50,
      [](gpointer ticks) -> gboolean {
        ++*static_cast<int*>(ticks);
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  EXPECT_EQ(Click(stall), ActionStatus::kUnanswered);
  g_source_remove(ticker);
  EXPECT_GT(ticks, 0) << "the main loop did not run while the call waited";

  // Once the page is free again (its late answer to the click dropped), calls work.
  int count = 0;
  ASSERT_TRUE(PollUntil([&] { return m_page.BeginOperation(&count) == PageStatus::kOk; }));
  EXPECT_EQ(IdAt(PositionOfId("counter")), "counter");
  EXPECT_EQ(Click(PositionOfId("counter")), ActionStatus::kDone);
}

TEST_F(PageBridgeTest, ThePagesOwnScriptsCannotReachTheBridge) {
  Load("fixtures/bridge_hostile.html");
  int count = 0;
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  ASSERT_EQ(count, 7);  // html, head, meta, title, script, body, button
  const int button = PositionOfId("real");
  ASSERT_EQ(button, 6);
  EXPECT_EQ(Click(button), ActionStatus::kDone);
  EXPECT_EQ(EvaluateInPage("document.body.dataset.clicked"), "yes");
  EXPECT_EQ(EvaluateInPage("String(document.body.dataset.hijacked)"), "undefined");

  bool found = false;
  ASSERT_EQ(ElementAtPoint(10, 10, &found), PageStatus::kOk);
  ASSERT_TRUE(found);
  EXPECT_EQ(IdAt(0), "real");
}

TEST_F(PageBridgeTest, AViewWithoutAnHtmlDocumentHasNoDocument) {
  int count = 1;
  bool found = true;
  std::vector<std::string> texts{"old"};
  ElementProperties properties;
  EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kNoDocument);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ElementAtPoint(10, 10, &found), PageStatus::kNoDocument);
  EXPECT_FALSE(found);
  EXPECT_EQ(m_page.ReadProperty("id", {0}, &texts), PageStatus::kNoDocument);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(m_page.ReadAll(0, &properties), PageStatus::kNoDocument);
  EXPECT_EQ(Click(0), ActionStatus::kFailed);
  EXPECT_EQ(SetValue(0, "x"), ActionStatus::kFailed);
  m_page.EndOperation();
  EXPECT_EQ(m_calls.trips, 0);

  m_server.AddPage(
      "/drawing.svg", "image/svg+xml",
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>");
  m_server.AddPage("/data.xml", "application/xml", "<root><item/></root>");
  for (const char* path : {"drawing.svg", "data.xml"}) {
    Load(path);
    EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kNoDocument) << path;
    EXPECT_EQ(ElementAtPoint(2, 2, &found), PageStatus::kNoDocument) << path;
  }

  // XHTML is HTML.
  m_server.AddPage("/page.xhtml", "application/xhtml+xml",
                   "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head/><body><p/></body></html>");
  Load("page.xhtml");
  EXPECT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(count, 4);
}

TEST_F(PageBridgeTest, TheListLastsForItsOperationOnly) {
  Load("fixtures/bridge_elements.html");
  std::vector<std::string> texts;
  EXPECT_EQ(m_page.ReadProperty("id", {0}, &texts), PageStatus::kGone);  // no operation yet

  int count = 0;
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  // An element that leaves the document stays in the list.
  EvaluateInPage("document.getElementById('plain').remove()");
  EXPECT_EQ(IdAt(6), "plain");
  EXPECT_EQ(Click(6), ActionStatus::kDone);

  m_page.EndOperation();
  EXPECT_EQ(m_page.ReadProperty("id", {0}, &texts), PageStatus::kGone);
  EXPECT_EQ(Click(0), ActionStatus::kFailed);

  // The next operation's list replaces the last one's even when its end was not waited for.
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  m_page.EndOperation();
  ASSERT_EQ(m_page.BeginOperation(&count), PageStatus::kOk);
  EXPECT_EQ(count, 11);
  EXPECT_EQ(IdAt(6), "bare");

  // Navigating away loses it.
  Load("fixtures/bridge_point.html");
  EXPECT_EQ(m_page.ReadProperty("id", {0}, &texts), PageStatus::kGone);
  ElementProperties properties;
  EXPECT_EQ(m_page.ReadAll(0, &properties), PageStatus::kGone);
  EXPECT_EQ(Click(0), ActionStatus::kFailed);
}

}  // namespace

namespace {

// The change that the page hands over next, with the id of its element.
struct TakenChange {
  ElementState change;
  std::string id;
};

class PageBridgeChangesTest : public PageBridgeTest {
 protected:
  // The first of the changes that one call takes, with the press's element when there is a press.
  TakenChange TakeChange(const std::optional<ViewPoint>& press) {
    CPageOperation operation(m_page);
    std::vector<IUserChanges::Change> changes;
    IUserChanges::Pressed pressed;
    EXPECT_EQ(m_page.BeginOperationAtChanges(press, &changes, press ? &pressed : nullptr,
                                             IUserChanges::PressTarget::kAtPoint, nullptr),
              PageStatus::kOk);
    EXPECT_LE(changes.size(), 1u);
    if (press) {
      EXPECT_GE(pressed.position, 0);
      ElementProperties properties;
      const int calls = m_calls.trips;
      EXPECT_EQ(m_page.ReadAll(pressed.position, &properties), PageStatus::kOk);
      EXPECT_EQ(m_calls.trips, calls);  // read in the call that took it
      EXPECT_FALSE(properties.tagName.empty());
    }
    TakenChange taken;
    if (changes.empty()) return taken;
    taken.change = changes.front().change;
    if (changes.front().position >= 0) taken.id = IdAt(changes.front().position);
    return taken;
  }
};

// The user's own changes come with real keys and pointer (see the desktop tests); here the
// page's scripts try to pass for the user, and a focused field's value counts at a press.
TEST_F(PageBridgeChangesTest, APressAwayFromAFocusedFieldTakesItsNewValue) {
  Load("fixtures/bridge_controls.html");
  int noted = 0;
  m_page.SetUserChangeListener([&] { ++noted; });
  EXPECT_EQ(TakeChange(ViewPoint{5, 5}).change.kind, ElementState::Kind::kOther);

  EvaluateInPage(
      "const field = document.getElementById('field'); field.focus(); field.value = '张三';"
      "field.dispatchEvent(new Event('change', {bubbles: true}));"
      "document.getElementById('list').dispatchEvent(new Event('change', {bubbles: true}));"
      "String(typeof velmoraRecorder)");
  EXPECT_EQ(EvaluateInPage("String(typeof velmoraRecorder)"), "undefined");
  // Without a press the field has not given up the focus yet.
  EXPECT_EQ(TakeChange(std::nullopt).change.kind, ElementState::Kind::kOther);

  const TakenChange taken = TakeChange(ViewPoint{5, 5});
  EXPECT_EQ(taken.change.kind, ElementState::Kind::kTextInput);
  EXPECT_EQ(taken.change.value, "张三");
  EXPECT_EQ(taken.id, "field");
  // Taken once; the page's own change events were no user's.
  EXPECT_EQ(TakeChange(ViewPoint{5, 5}).change.kind, ElementState::Kind::kOther);
  EXPECT_EQ(noted, 0);
}

}  // namespace
