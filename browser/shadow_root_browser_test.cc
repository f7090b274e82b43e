// Open shadow roots are searched and looked into at a point, each root's elements right after
// its host; closed roots stay closed.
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
    ASSERT_EQ(m_page.BeginOperationAtPoint({x, y}, &count, &position, &state), PageStatus::kOk);
    ElementProperties properties;
    ASSERT_EQ(m_page.ReadAll(position, &properties), PageStatus::kOk);
    EXPECT_EQ(properties.id, c.found) << c.element;
  }
}

}  // namespace
