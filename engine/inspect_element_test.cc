#include "engine/inspect_element.h"

#include <gtest/gtest.h>

#include "engine/find_element.h"
#include "engine/propose_command.h"
#include "testing/memory_page.h"
#include "testing/memory_panes.h"

namespace {

class InspectElementTest : public testing::Test {
 protected:
  InspectElementTest() {
    page.Add({{"id", "first"}});
    page.Add({{"id", "hit"}, {"className", "zl"}, {"title", "聚义厅 3"}, {"tagName", "DIV"}});
    panes.info = "before";
  }

  CMemoryPage page;
  CMemoryPanes panes;
};

TEST_F(InspectElementTest, ShowsThePropertiesOfTheElementAtThePoint) {
  page.elementAtPoint = 1;
  EXPECT_TRUE(InspectElementAt(page, page, panes, 30, 15));
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements[1].properties));
  EXPECT_EQ(panes.info.rfind("id[hit]\r\nclassName[zl]\r\ntitle[聚义厅 3]\r\ntagName[DIV]\r\n", 0),
            0u);
  EXPECT_EQ(page.calls, 2);  // the element at the point, its properties
  EXPECT_EQ(page.endCalls, 1);
}

TEST_F(InspectElementTest, ChangesNothingWithoutAnElementToShow) {
  EXPECT_FALSE(InspectElementAt(page, page, panes, 5000, 20));  // no element there
  EXPECT_EQ(page.endCalls, 1);

  // The busy flag must stop the inspection before its first call, so the count left by the miss
  // above is cleared first.
  page.busy = true;
  page.calls = 0;
  page.elementAtPoint = 1;
  EXPECT_FALSE(InspectElementAt(page, page, panes, 30, 15));
  EXPECT_EQ(page.calls, 0);
  page.busy = false;

  page.noDocument = true;
  EXPECT_FALSE(InspectElementAt(page, page, panes, 30, 15));
  page.noDocument = false;
  EXPECT_EQ(panes.info, "before");
}

TEST_F(InspectElementTest, AFailedRoundTripShowsNothing) {
  page.elementAtPoint = 1;
  // Call 0 looks up the element and call 1 reads its properties.
  for (int failing : {0, 1}) {
    for (PageStatus status : {PageStatus::kBusy, PageStatus::kGone, PageStatus::kNoDocument}) {
      SCOPED_TRACE(failing);
      // failingCall is compared with the running count, so the count must restart at 0 for each
      // combination.
      page.calls = 0;
      page.endCalls = 0;
      page.failingCall = failing;
      page.failingStatus = status;
      EXPECT_FALSE(InspectElementAt(page, page, panes, 30, 15));
      EXPECT_EQ(panes.info, "before");
      EXPECT_EQ(page.endCalls, 1);  // the operation ends on every path
    }
  }
}

// The inspector with its proposal shows what the inspector alone shows and proposes what the
// proposal of the element shown proposes; without an element, or when the page fails, it shows
// and proposes nothing and ends its operation.
TEST_F(InspectElementTest, WithItsProposalShowsAndProposesWhatEachDoesAlone) {
  struct Case {
    std::optional<int> element;
    std::optional<PageStatus> failing;  // of the first call
    const char* proposal;               // nullptr: none, and nothing shown
  };
  const Case cases[] = {
      {1, std::nullopt, "click element that id = hit"},
      {0, std::nullopt, "click element that id = first"},
      {std::nullopt, std::nullopt, nullptr},
      {1, PageStatus::kBusy, nullptr},
      {1, PageStatus::kGone, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposal != nullptr ? c.proposal : "none");
    page.elementAtPoint = c.element;
    // Calls are numbered from 0, so -1 matches none of them.
    page.failingCall = c.failing ? 0 : -1;
    page.failingStatus = c.failing.value_or(PageStatus::kOk);
    panes.info = "before";
    page.calls = 0;
    page.endCalls = 0;
    // A leftover value shows that the function clears the proposal itself when it has nothing to
    // propose.
    std::optional<std::string> proposal = "stale";
    const bool shown = InspectAndProposeAt(page, page, panes, 30, 15, &proposal);
    EXPECT_EQ(shown, c.proposal != nullptr);
    EXPECT_EQ(page.endCalls, 1);
    if (c.proposal == nullptr) {
      EXPECT_EQ(panes.info, "before");
      EXPECT_EQ(proposal, std::nullopt);
      continue;
    }
    EXPECT_EQ(proposal, c.proposal);
    const ElementProperties& properties = page.elements[*c.element].properties;
    EXPECT_EQ(panes.info, FormatElementInfo(properties));
    page.failingCall = -1;
    // Proposing separately for the same point and properties must give the same line.
    EXPECT_EQ(proposal, ProposeCommandAt(page, page, 30, 15, properties));
  }
}

}  // namespace
