// The inspector's proposed commands on the real bridge and real WebKit: each one, run as the
// command line runs it, reaches the element inspected and no other.
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browser/page_test_support.h"
#include "browser/webkit_cookie_store.h"
#include "engine/find_element.h"
#include "engine/inspect_element.h"
#include "engine/propose_command.h"
#include "engine/record_command.h"
#include "engine/run_queued_command.h"
#include "testing/forwarding_page.h"

namespace {

using ProposeBrowserTest = CommandBrowserTest;

// Both parts come from one pass over the page: position lets a test compare with the elements that
// were clicked, and x, y is the point to inspect. The point is in CSS pixels, which match view
// coordinates as long as the zoom level is 1.
struct ShownElement {
  int position;  // in the document's list of elements
  int x, y;      // a point of the view where it is the element found
};

// The elements that are found at their own centre.
std::vector<ShownElement> ShownElements(WebKitWebView* view) {
  // The index i is taken by map before the filter drops lines, so it stays the element's place in
  // the whole document. elementFromPoint gives null outside the viewport and the upper element
  // where one covers another, so elements out of view, hidden or covered at their centre fall out
  // here.
  std::istringstream found(EvaluateInPage(
      view,
      "[...document.querySelectorAll('*')].map((element, i) => {"
      "  const box = element.getBoundingClientRect();"
      "  const x = Math.floor(box.left + box.width / 2), y = Math.floor(box.top + box.height / 2);"
      "  return document.elementFromPoint(x, y) === element ? `${i} ${x} ${y}` : '';"
      "}).filter(line => line).join(' ')"));
  std::vector<ShownElement> elements;
  // The text is a flat run of triples, so "4 120 35 9 60 80" gives two elements. An empty text
  // gives an empty list, which is why callers first assert a minimum size: a loop over nothing
  // would pass.
  for (ShownElement e; found >> e.position >> e.x >> e.y;) elements.push_back(e);
  return elements;
}

// The point near the top left corner of the index-th element that selector finds.
std::pair<int, int> PointIn(WebKitWebView* view, const std::string& selector, int index) {
  // The selector is pasted between single quotes, so it must hold none itself; callers write
  // attribute values in double quotes. Five pixels in from the corner, rather than the centre,
  // hits the element's own edge instead of a child in its middle, provided the box is larger than
  // that.
  std::istringstream point(EvaluateInPage(
      view, "(() => { const box = document.querySelectorAll('" + selector + "')[" +
                std::to_string(index) +
                "].getBoundingClientRect();"
                "return `${Math.floor(box.left + 5)} ${Math.floor(box.top + 5)}`; })()"));
  // A pair starts as 0, 0, and stays so when the script gives no text to read.
  std::pair<int, int> xy;
  point >> xy.first >> xy.second;
  return xy;
}

// Chains the steps a user would take: inspect a point, propose a line from what was read, run the
// line, then ask the page which element was clicked. The points are measured once before the loop,
// so the test needs the commands to leave the layout as it was.
TEST_F(ProposeBrowserTest, EveryProposalActsOnTheElementInspectedAndNoOther) {
  Load("fixtures/propose_duplicates.html");
  const std::vector<ShownElement> elements = ShownElements(m_explorer.View());
  ASSERT_GE(elements.size(), 20u);
  for (const ShownElement& e : elements) {
    ElementProperties inspected;
    ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, e.x, e.y, &inspected)) << e.position;
    const std::string shown = m_panes.info;
    const std::optional<std::string> line = ProposeCommandAt(m_page, m_page, e.x, e.y, inspected);
    ASSERT_TRUE(line.has_value()) << e.position << "\n" << shown;
    EXPECT_EQ(m_panes.info, shown) << "the proposal left the information lines alone";

    // Emptied for each element, so that clicks from earlier rounds do not count in this one.
    EvaluateInPage(m_explorer.View(), "window.clicks = []");
    const ExecResult code = Run(*line);
    EXPECT_EQ(code, EXEC_DONE) << *line;
    // The run shows the element it found in the information lines. Equal text ties the line to the
    // inspected element for select and set lines too, where no click can be compared.
    EXPECT_EQ(m_panes.info, shown) << *line;
    const bool clicks = line->starts_with("click ");
    // The clicked elements are turned back into document positions. For position 12 the text must
    // be "12": a second click would give "12,12", and another element its own number. A line that
    // is no click must give an empty text.
    EXPECT_EQ(EvaluateInPage(m_explorer.View(),
                             "window.clicks.map(t => [...document.querySelectorAll('*')]"
                             ".indexOf(t)).join(',')"),
              clicks ? std::to_string(e.position) : "")
        << *line;
    // With no click to look for, the logged message shows that the list or input action was really
    // carried out.
    if (!clicks) {
      EXPECT_TRUE(Message() == "Element selected" || Message() == "Value seted") << *line;
    }
  }
}

// The value is set with a space at either end and one inside, and the expected line keeps all
// three between its brackets.
TEST_F(ProposeBrowserTest, ListsAndTextInputsGetTheirOwnActionWithTheirState) {
  Load("fixtures/propose_duplicates.html");
  EvaluateInPage(m_explorer.View(), "document.querySelectorAll('input')[1].value = ' 新 值 '");
  // The index counts the selector's matches from 0, and so does the number after "element" in the
  // line, where 0 is left out: the first list is "element", the second "element1".
  const struct {
    const char* selector;
    int index;
    std::string proposal;
  } cases[] = {
      {"select", 0, "select 1 element that tagName = SELECT"},
      {"select", 1, "select 0 element1 that tagName = SELECT"},
      {"input", 1, "set element1 = [ 新 值 ] that tagName = INPUT"},
      {"input", 2, "click element2 that tagName = INPUT"},  // a check box
  };
  for (const auto& c : cases) {
    const auto [x, y] = PointIn(m_explorer.View(), c.selector, c.index);
    ElementProperties inspected;
    ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, x, y, &inspected));
    EXPECT_EQ(ProposeCommandAt(m_page, m_page, x, y, inspected).value_or("none"), c.proposal);
  }
}

// What a user of the demo game does with no typing: a right click on a building and Enter open
// its upgrade panel, a right click on the panel's start button and Enter upgrade it.
TEST_F(ProposeBrowserTest, EveryBuildingOfTheDemoGameUpgradesByItsProposals) {
  // The session cookie must be in place before the load, since the page request is what carries
  // it.
  CWebKitCookieStore cookies(m_explorer.CookieManager());
  cookies.SetCookie(m_server.BaseUrl(), "velmora_session=tester");
  Load("city");
  // The names are read out before the first upgrade, because an upgrade loads a new page. A name
  // can be looked up again there, while a reference to an element of the old page could not.
  std::istringstream items(EvaluateInPage(
      m_explorer.View(),
      "[...document.querySelectorAll('[data-item]')].map(e => e.dataset.item).join(' ')"));
  int buildings = 0;
  for (std::string item; items >> item; ++buildings) {
    SCOPED_TRACE(item);
    // Uses EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a lambda that returns the line. A missing proposal becomes "none", which then
    // fails in Run and shows in the message.
    auto runProposalAt = [&](const std::string& selector, int index) {
      const auto [x, y] = PointIn(m_explorer.View(), selector, index);
      ElementProperties inspected;
      EXPECT_TRUE(InspectElementAt(m_page, m_page, m_panes, x, y, &inspected));
      const std::string line = ProposeCommandAt(m_page, m_page, x, y, inspected).value_or("none");
      EXPECT_EQ(Run(line), EXEC_DONE) << line;
      return line;
    };
    // Both numbers are read before the first click, so that the wait below compares with the state
    // before the upgrade, however soon the server or the page responds.
    const int level = m_server.Level(item);
    const int loads = m_loadsFinished;
    runProposalAt("[data-item=\"" + item + "\"]", 0);
    // This is the second send-btn5 in the panel, yet its line has no element number: the innerText
    // condition sets it apart from the one before it.
    EXPECT_EQ(runProposalAt("#upgrade-panel .send-btn5", 1),
              "click element that className = send-btn5 AND innerText = 开始升级");
    // The server counts the level when the request comes, which is before the page has loaded.
    // Waiting for the load as well keeps the next item from being looked up in a page that is
    // about to be replaced.
    EXPECT_TRUE(
        WaitFor([&] { return m_server.Level(item) == level + 1 && m_loadsFinished > loads; }));
    if (!Uri().ends_with("/city")) Load("city");
  }
  // Guards against an empty or short list of items, with which the loop would pass having tested
  // little.
  EXPECT_EQ(buildings, 13);
}

// What the inspector proposes and the recorder writes for each field and building of the demo
// game, inspected at the edge of its box (the item itself, not its name or level).
struct ItemLines {
  std::string view;
  std::string item;
  // The two lines go separate ways later: the proposed one is run as a typed command, the recorded
  // one is looked up as the queue does it.
  std::string proposed;
  std::string recorded;
  int level;  // at the start
};

// The items of the view that is loaded, as data-item names.
std::vector<std::string> ItemsShown(WebKitWebView* view) {
  // Names are split at white space, so a data-item value must not contain any.
  std::istringstream items(EvaluateInPage(
      view, "[...document.querySelectorAll('[data-item]')].map(e => e.dataset.item).join(' ')"));
  std::vector<std::string> names;
  for (std::string item; items >> item;) names.push_back(item);
  return names;
}

// A game round changes every level; the lines written before it still find their own item.
TEST_F(ProposeBrowserTest, TheDemoGamesLinesFindTheirItemsAfterEachUpgrade) {
  CWebKitCookieStore cookies(m_explorer.CookieManager());
  cookies.SetCookie(m_server.BaseUrl(), "velmora_session=tester");
  std::vector<ItemLines> written;
  RecordingFrame frame;
  for (const std::string view : {"resources", "city"}) {
    Load(view);
    for (const std::string& item : ItemsShown(m_explorer.View())) {
      const auto [x, y] = PointIn(m_explorer.View(), "[data-item=\"" + item + "\"]", 0);
      ElementProperties inspected;
      ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, x, y, &inspected)) << item;
      const std::string proposed =
          ProposeCommandAt(m_page, m_page, x, y, inspected).value_or("none");
      // The same point is recorded as a click straight after the proposal, so both lines describe
      // the item at the same level.
      const std::string recorded =
          RecordUserChanges(m_page, m_page, frame, ViewPoint{x, y}, true).clicked.value_or("none");
      written.push_back({view, item, proposed, recorded, m_server.Level(item)});
    }
  }
  // The test above counts 13 items in city, which leaves 18 for resources.
  ASSERT_EQ(written.size(), 31u);
  const std::string sameItem = "data-item=\"";
  for (int round = 1; round <= 3; ++round) {
    // The whole round of upgrades comes before the first check, so a line is tried on a page where
    // its neighbours have changed level too. An item that began at level 2 stands at 3, 4 and 5
    // after the three rounds.
    for (const ItemLines& lines : written) Load("upgrade?item=" + lines.item);
    for (const ItemLines& lines : written) {
      SCOPED_TRACE(lines.item + " after upgrade " + std::to_string(round));
      ASSERT_EQ(m_server.Level(lines.item), lines.level + round);
      // The last upgrade or a click may have left another page in the view. The lines are grouped
      // by view, so a reload is needed only when the address does not match.
      if (!Uri().ends_with("/" + lines.view)) Load(lines.view);
      EXPECT_EQ(Run(lines.proposed), EXEC_DONE) << lines.proposed;
      // The closing quote is part of the text searched for; without it "field1" would also be
      // found in an item named "field10".
      EXPECT_NE(m_panes.info.find(sameItem + lines.item + "\""), std::string::npos)
          << lines.proposed;
      EXPECT_EQ(FindQueuedElement(m_context, lines.recorded), LineOutcome::kDone) << lines.recorded;
      EXPECT_NE(m_panes.info.find(sameItem + lines.item + "\""), std::string::npos)
          << lines.recorded;
    }
  }
}

// The fixture's elements that the page changes while the user watches, by their data-case, with
// the proposal for each once its page has changed it: none leans on what changes.
TEST_F(ProposeBrowserTest, LinesForAChangingPageStillFindTheirElementsAfterItChanged) {
  Load("fixtures/propose_changing.html");
  const struct {
    const char* name;
    std::string proposal;
  } cases[] = {
      {"countdown", "click element that className = timer"},
      {"item", "click element1 that className = item"},  // its level changes its text
      {"level", "click element1 that className = item-level"},
      {"state", "click element that className = state"},
      {"hover", "click element that className have hov AND innerText = 发送"},
      {"note", "fill element = [用户写的字] that className = note"},
  };
  WebKitWebView* view = m_explorer.View();
  // Three ticks must have passed before anything is inspected, so that the page has already been
  // seen to change when the lines are written.
  ASSERT_TRUE(
      PollUntil([&] { return EvaluateInPage(view, "String(window.ticks >= 3)") == "true"; }));
  const std::string hovered = "document.querySelector('[data-case=\"hover\"]')";
  EvaluateInPage(view, "document.querySelector('textarea').value = '用户写的字'");
  // The event bubbles, so a listener on an ancestor hears it as well. A scripted event runs
  // listeners but does not set the CSS :hover state.
  EvaluateInPage(view, hovered + ".dispatchEvent(new MouseEvent('mouseover', {bubbles: true}))");
  std::vector<std::string> recorded;
  RecordingFrame frame;
  for (const auto& c : cases) {
    const auto [x, y] = PointIn(view, "[data-case=\"" + std::string(c.name) + "\"]", 0);
    ElementProperties inspected;
    ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, x, y, &inspected)) << c.name;
    EXPECT_EQ(ProposeCommandAt(m_page, m_page, x, y, inspected).value_or("none"), c.proposal)
        << c.name;
    // One entry is added per case, and a failed ASSERT leaves the test instead of skipping an
    // entry, so recorded[i] belongs to cases[i] in the last loop.
    recorded.push_back(
        RecordUserChanges(m_page, m_page, frame, ViewPoint{x, y}, true).clicked.value_or("none"));
  }
  // The lines were written while the element was hovered. Ending the hover and letting three more
  // ticks pass, say from 7 to 10, makes the page differ from the one they were written on.
  EvaluateInPage(view, hovered + ".dispatchEvent(new MouseEvent('mouseout', {bubbles: true}))");
  const int ticks = std::stoi(EvaluateInPage(view, "String(window.ticks)"));
  ASSERT_TRUE(PollUntil(
      [&] { return std::stoi(EvaluateInPage(view, "String(window.ticks)")) >= ticks + 3; }));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string element = "data-case=\"" + std::string(cases[i].name) + "\"";
    EXPECT_EQ(Run(cases[i].proposal), EXEC_DONE) << cases[i].proposal;
    EXPECT_NE(m_panes.info.find(element), std::string::npos) << cases[i].proposal;
    EXPECT_EQ(FindQueuedElement(m_context, recorded[i]), LineOutcome::kDone) << recorded[i];
    EXPECT_NE(m_panes.info.find(element), std::string::npos) << recorded[i];
  }
}

// The bridge with nothing ranked ahead: each form that a line tries is ranked by a call of its
// own, as before the world ranked them in the call that takes the element.
class CRankedOneByOne : public CForwardingPage {
 public:
  using CForwardingPage::CForwardingPage;
  // Reports success without ranking, so the caller carries on and ranks each form when it comes to
  // it.
  PageStatus RankForms(int, const ElementChanges&, LineSearches) override {
    return PageStatus::kOk;
  }
  // The searches handed in are dropped and nullptr is passed on, so the element is taken without
  // its forms being ranked in the same call.
  PageStatus BeginOperationAtPoint(ViewPoint point, int* count, int* position, ElementState* state,
                                   const LineSearches*) override {
    return CForwardingPage::BeginOperationAtPoint(point, count, position, state, nullptr);
  }
  PageStatus BeginOperationAtChanges(const std::optional<ViewPoint>& press,
                                     std::vector<Change>* changes, Pressed* pressed,
                                     PressTarget target, const LineSearches*) override {
    return CForwardingPage::BeginOperationAtChanges(press, changes, pressed, target, nullptr);
  }
};

// A right click shows the element and proposes its line in one call, and a recorded press takes
// its line in one call too: the lines that a call per form ranked.
TEST_F(ProposeBrowserTest, TheInspectorAndTheRecordersPressTakeOneCallForTheirLines) {
  Load("fixtures/propose_duplicates.html");
  CRankedOneByOne oneByOne(m_page);
  const std::vector<ShownElement> elements = ShownElements(m_explorer.View());
  ASSERT_GE(elements.size(), 20u);
  for (const ShownElement& e : elements) {
    SCOPED_TRACE(e.position);
    ElementProperties inspected;
    ASSERT_TRUE(InspectElementAt(oneByOne, oneByOne, m_panes, e.x, e.y, &inspected));
    const std::string shown = m_panes.info;
    // The one-by-one page gives the reference answer; the single call below must arrive at the
    // same line.
    const std::optional<std::string> expected =
        ProposeCommandAt(oneByOne, oneByOne, e.x, e.y, inspected);
    ASSERT_TRUE(expected.has_value());

    std::optional<std::string> proposal;
    // Cleared so that the comparison below proves that the combined call wrote the information
    // lines itself, and did not just leave the earlier ones standing.
    m_panes.info.clear();
    // Read after the one-by-one calls and directly before the measured one, so that the difference
    // holds that call alone.
    int before = m_calls.trips;
    ASSERT_TRUE(InspectAndProposeAt(m_page, m_page, m_panes, e.x, e.y, &proposal));
    EXPECT_EQ(m_calls.trips - before, 1);
    EXPECT_EQ(m_panes.info, shown);
    EXPECT_EQ(proposal, expected);

    before = m_calls.trips;
    // Each way of recording gets a frame of its own, so that neither can affect the other's
    // result.
    RecordingFrame frame, frameOneByOne;
    const RecordedChanges recorded =
        RecordUserChanges(m_page, m_page, frame, ViewPoint{e.x, e.y}, /*click=*/true);
    EXPECT_EQ(m_calls.trips - before, 1);
    EXPECT_EQ(
        recorded.clicked,
        RecordUserChanges(oneByOne, oneByOne, frameOneByOne, ViewPoint{e.x, e.y}, true).clicked);
  }
}

// The button is removed between the inspection and the proposal. Whatever now lies at the point is
// not what the user was shown, so there must be no line for it.
TEST_F(ProposeBrowserTest, NoProposalWhenTheElementWentAwayMeanwhile) {
  Load("fixtures/propose_duplicates.html");
  const auto [x, y] = PointIn(m_explorer.View(), "button", 0);
  ElementProperties inspected;
  ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, x, y, &inspected));
  const std::string shown = m_panes.info;
  EvaluateInPage(m_explorer.View(), "document.querySelector('button').remove()");
  EXPECT_FALSE(ProposeCommandAt(m_page, m_page, x, y, inspected));
  EXPECT_EQ(m_panes.info, shown);
}

TEST_F(ProposeBrowserTest, NoProposalFromAPageThatDoesNotAnswer) {
  Load("fixtures/propose_duplicates.html");
  const auto [x, y] = PointIn(m_explorer.View(), "button", 0);
  ElementProperties inspected;
  ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, x, y, &inspected));
  const std::string shown = m_panes.info;
  // The busy loop sits in a timer so that this evaluation can return first; run directly, it would
  // hold up the test here. The page is then blocked for 1500 ms, well past the 300 ms that the
  // bridge is given below.
  EvaluateInPage(m_explorer.View(),
                 "setTimeout(() => { const end = Date.now() + 1500; while (Date.now() < end); })");
  m_page.SetTimeoutMs(300);
  EXPECT_FALSE(ProposeCommandAt(m_page, m_page, x, y, inspected));
  EXPECT_EQ(m_panes.info, shown);
  m_page.SetTimeoutMs(CPageBridge::kDefaultTimeoutMs);
  // The page may still be blocked, so the proposal is tried until it comes. The properties
  // inspected before the block still serve, as the element has not changed.
  EXPECT_TRUE(
      PollUntil([&] { return ProposeCommandAt(m_page, m_page, x, y, inspected).has_value(); }));
}

// The box of the element read last comes in view coordinates with the call that read it.
TEST_F(ProposeBrowserTest, TheElementReadLastComesWithItsBoxInTheView) {
  Load("fixtures/propose_duplicates.html");
  // The edges are kept unrounded, since the rounding is what is being tested.
  const std::string firstBox =
      "(() => { const box = document.querySelector('.cell').getBoundingClientRect();"
      "return `${box.left} ${box.top} ${box.width} ${box.height}`; })()";
  std::istringstream page(EvaluateInPage(m_explorer.View(), firstBox));
  double left = 0, top = 0, width = 0, height = 0;
  page >> left >> top >> width >> height;
  ASSERT_GT(width, 0);
  // The box is rounded outwards after zooming, so that it covers the element entirely. With left
  // 10.4, width 20.3 and zoom 2, the edges 20.8 and 61.4 become 20 and 62, a width of 42. The
  // edges come from the page at zoom 1 and are scaled here.
  auto expectBox = [&](double zoom) {
    const ElementBox box = m_page.LastElementBox();
    EXPECT_EQ(box.x, static_cast<int>(std::floor(left * zoom)));
    EXPECT_EQ(box.y, static_cast<int>(std::floor(top * zoom)));
    EXPECT_EQ(box.x + box.width, static_cast<int>(std::ceil((left + width) * zoom)));
    EXPECT_EQ(box.y + box.height, static_cast<int>(std::ceil((top + height) * zoom)));
  };

  ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, static_cast<int>(left) + 5,
                               static_cast<int>(top) + 5));
  expectBox(1.0);
  ASSERT_EQ(Run("click element that id = dup"), EXEC_DONE);
  expectBox(1.0);
  // The element is found and clicked although it is out of view, so an empty box does not mean
  // that the command failed.
  ASSERT_EQ(Run("click element that id = below"), EXEC_DONE);
  EXPECT_TRUE(m_page.LastElementBox().Empty()) << "an element out of view has no box";
  ASSERT_EQ(Run("click element that id = none"), EXEC_NOT_FOUND);
  EXPECT_TRUE(m_page.LastElementBox().Empty());

  webkit_web_view_set_zoom_level(m_explorer.View(), 2.0);
  // The new zoom may reach the page's layout only after a few turns of the main loop, so the line
  // is run again until the left edge matches; expectBox then checks all four edges.
  ASSERT_TRUE(PollUntil([&] {
    return Run("click element that id = dup") == EXEC_DONE && m_page.LastElementBox().width > 0 &&
           m_page.LastElementBox().x == static_cast<int>(std::floor(left * 2.0));
  }));
  expectBox(2.0);
}

}  // namespace
