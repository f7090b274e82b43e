// Open shadow roots are searched and looked into at a point, each root's elements right after
// its host; closed roots stay closed.
#include <iterator>
#include <string>
#include <vector>

#include "browser/page_test_support.h"
#include "engine/page_operation.h"

namespace {

using ShadowRootBrowserTest = CommandBrowserTest;

// The buttons of the fixture in the search's order: the closed root's stays out.
const std::vector<std::string> kButtonsInOrder = {"before", "inner-btn", "deep-btn", "light",
                                                  "after"};

TEST_F(ShadowRootBrowserTest, EverySearchPathTakesOpenRootsAfterTheirHosts) {
  Load("fixtures/shadow_roots.html");
  // Narrowed by the class lookups, walked, and the older path (a value that is no UTF-8).
  const std::string searches[] = {"that className = b", "that tagName = BUTTON",
                                  "that tagName = BUTTON AND title != \xFF"};
  for (const std::string& search : searches) {
    for (size_t n = 0; n < kButtonsInOrder.size(); ++n) {
      EXPECT_EQ(Read("id element" + std::to_string(n) + " " + search), kButtonsInOrder[n])
          << n << " " << search;
    }
    const std::string beyond = "id element" + std::to_string(kButtonsInOrder.size()) + " " + search;
    EXPECT_EQ(Run(beyond), EXEC_NOT_FOUND) << beyond;
  }
  EXPECT_EQ(Run("click element that id = closed-btn"), EXEC_NOT_FOUND);
  EXPECT_EQ(Message(), "Element not found");
}

TEST_F(ShadowRootBrowserTest, AClickReachesTheElementInsideTheRootAlone) {
  Load("fixtures/shadow_roots.html");
  EXPECT_EQ(Run("click element that id = deep-btn"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
  EXPECT_EQ(EvaluateInPage(m_explorer.View(), "clicked.join()"), "deep-btn");
}

TEST_F(ShadowRootBrowserTest, ThePointLookupLooksIntoOpenRootsOnly) {
  Load("fixtures/shadow_roots.html");
  const std::string open = "document.getElementById('open-host').shadowRoot";
  const struct {
    std::string element;  // a script for the element whose box holds the point
    std::string found;
  } cases[] = {
      {open + ".getElementById('inner-btn')", "inner-btn"},
      {open + ".getElementById('nest-host').shadowRoot.getElementById('deep-btn')", "deep-btn"},
      {"document.getElementById('light')", "light"},
      // The closed root's button is not looked into: its host is the element there.
      {"document.getElementById('closed-host')", "closed-host"},
  };
  for (const auto& c : cases) {
    const std::string box = c.element + ".getBoundingClientRect()";
    const int x = std::stoi(EvaluateInPage(m_explorer.View(), "Math.round(" + box + ".x + 10)"));
    const int y = std::stoi(EvaluateInPage(m_explorer.View(), "Math.round(" + box + ".y + 10)"));
    CPageOperation operation(m_page);
    int count = 0, position = -1;
    ElementState state;
    ASSERT_EQ(m_page.BeginOperationAtPoint({x, y}, &count, &position, &state, nullptr),
              PageStatus::kOk);
    ElementProperties properties;
    ASSERT_EQ(m_page.ReadAll(position, &properties), PageStatus::kOk);
    EXPECT_EQ(properties.id, c.found) << c.element;
  }
}

// The narrowed search goes by the hosts that the bridge was told of once it has scanned the
// loaded document; each case makes a root after that in another way, in steps that the page runs
// as tasks of their own (so that the mutation observer has seen the step before), and both the
// narrowed and the walked search must find the element of id nN inside it (or, when found is
// false, neither).
TEST_F(ShadowRootBrowserTest, RootsMadeAfterTheFirstSearchAreFoundInEveryOrder) {
  Load("fixtures/shadow_later.html");
  EXPECT_EQ(Read("id element that className = parsed"), "in-declarative");
  const std::string make = "window.h = document.createElement('div');";
  const std::string append = "document.body.append(h);";
  const std::string parent = "window.p = document.createElement('p'); p.append(h);";
  const struct {
    const char* how;
    std::vector<std::string> steps;  // scripts of the page's world, making the root of nN
    bool found;
  } cases[] = {
      {"created, attached, appended", {make + "root(h, 1);", append}, true},
      {"created, appended, attached", {make + append, "root(h, 2);"}, true},
      {"attached inside a parent that is appended later",
       {make + parent + "root(h, 3);", "document.body.append(p);"},
       true},
      {"appended to a parent, the parent appended, then attached",
       {make + parent, "document.body.append(p);", "root(h, 4);"},
       true},
      {"nested in a root attached after the host was appended",
       {make + append + "root(h, 50);",
        "window.inner = document.createElement('span'); h.shadowRoot.append(inner);",
        "root(inner, 5);"},
       true},
      {"attached, then moved into an open root of the document",
       {make + "root(h, 6);", "document.getElementById('open-host').shadowRoot.append(h);"},
       true},
      {"a clone of a clonable root",
       {make + "h.attachShadow({mode: 'open', clonable: true}).innerHTML ="
               "'<i id=\"n7\" class=\"c7\">7</i>';",
        "document.body.append(h.cloneNode(true));"},
       true},
      {"a declarative root of setHTMLUnsafe",
       {"document.getElementById('target').setHTMLUnsafe('<div><template "
        "shadowrootmode=\"open\"><i id=\"n8\" class=\"c8\">8</i></template></div>');"},
       true},
      {"a declarative root parsed in another document, then adopted",
       {"window.d = Document.parseHTMLUnsafe('<div><template shadowrootmode=\"open\">"
        "<i id=\"n9\" class=\"c9\">9</i></template></div>');",
        "document.body.append(document.adoptNode(d.body.firstChild));"},
       true},
      {"attached long after, from a timer",
       {make + append, "setTimeout(() => root(h, 10), 300);"},
       true},
      {"a closed root, with the hook's event forged on its host",
       {make + append,
        "h.attachShadow({mode: 'closed'}).innerHTML = '<i id=\"n11\" class=\"c11\">11</i>';"
        "h.dispatchEvent(new Event('velmora-shadow-host', {composed: true}));"},
       false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string number = std::to_string(i + 1);
    for (const std::string& step : c.steps) EvaluateInPage(m_explorer.View(), step + "''");
    const std::string narrowed = "id element that className = c" + number;
    const std::string walked = "id element that tagName = I AND className = c" + number;
    if (!c.found) {
      EXPECT_EQ(Run(narrowed), EXEC_NOT_FOUND) << c.how;
      EXPECT_EQ(Run(walked), EXEC_NOT_FOUND) << c.how;
      continue;
    }
    EXPECT_TRUE(PollUntil([&] { return Run(narrowed) == EXEC_DONE; })) << c.how;
    EXPECT_EQ(m_result, "n" + number) << c.how;
    EXPECT_EQ(Read(walked), "n" + number) << c.how;
  }
}

// A document written anew after the first search (document.open() parses again, and may take the
// window's listeners away): its declarative root and a root attached later are found.
TEST_F(ShadowRootBrowserTest, RootsOfADocumentWrittenAnewAreFound) {
  Load("fixtures/shadow_later.html");
  EXPECT_EQ(Read("id element that className = parsed"), "in-declarative");
  EvaluateInPage(m_explorer.View(),
                 "document.open(); document.write('<p id=\"w\"></p><div><template "
                 "shadowrootmode=\"open\"><i id=\"parsed-again\" class=\"d\">d</i></template>"
                 "</div>'); document.close(); ''");
  EvaluateInPage(m_explorer.View(),
                 "document.getElementById('w').attachShadow({mode: 'open'}).innerHTML ="
                 "'<i id=\"written\" class=\"w\">w</i>'; ''");
  EXPECT_EQ(Read("id element that className = d"), "parsed-again");
  EXPECT_EQ(Read("id element that className = w"), "written");
}

// A forged event of the hook on an element without a root, or on the window, notes no host: the
// searches go on as before.
TEST_F(ShadowRootBrowserTest, AForgedEventOfTheHookChangesNoSearch) {
  Load("fixtures/shadow_roots.html");
  EXPECT_EQ(Read("id element that className = b"), "before");
  EvaluateInPage(m_explorer.View(),
                 "for (const target of [document.getElementById('light'), window]) {"
                 "  target.dispatchEvent(new Event('velmora-shadow-host', {composed: true}));"
                 "} ''");
  for (size_t n = 0; n < kButtonsInOrder.size(); ++n) {
    EXPECT_EQ(Read("id element" + std::to_string(n) + " that className = b"), kButtonsInOrder[n]);
  }
}

// The page's world tells of open roots only, on their hosts.
TEST_F(ShadowRootBrowserTest, ThePagesWorldTellsOfEachOpenRootOnItsHost) {
  Load("fixtures/shadow_later.html");
  EXPECT_EQ(EvaluateInPage(m_explorer.View(),
                           "(() => {"
                           "  const told = [];"
                           "  const note = e => told.push(e.composedPath()[0].id);"
                           "  window.addEventListener('velmora-shadow-host', note, true);"
                           "  for (const mode of ['open', 'closed']) {"
                           "    const host = document.createElement('div');"
                           "    host.id = mode;"
                           "    document.body.append(host);"
                           "    host.attachShadow({mode});"
                           "  }"
                           "  return told.join();"
                           "})()"),
            "open");
}

}  // namespace
