#include "engine/inspect_element.h"

#include <gtest/gtest.h>

#include "engine/find_element.h"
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

TEST_F(InspectElementTest, ShowsTheEightPropertiesOfTheElementAtThePoint) {
  page.elementAtPoint = 1;
  EXPECT_TRUE(InspectElementAt(page, page, panes, 30, 15));
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements[1].properties));
  EXPECT_EQ(panes.info.rfind("id[hit]\r\nclassName[zl]\r\ntitle[聚义厅 3]\r\ntagName[DIV]\r\n", 0),
            0u);
  EXPECT_EQ(page.calls, 2);  // the element at the point, its eight properties
  EXPECT_EQ(page.endCalls, 1);
}

TEST_F(InspectElementTest, ChangesNothingWithoutAnElementToShow) {
  EXPECT_FALSE(InspectElementAt(page, page, panes, 5000, 20));  // no element there
  EXPECT_EQ(page.endCalls, 1);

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
  for (int failing : {0, 1}) {
    for (PageStatus status : {PageStatus::kBusy, PageStatus::kGone, PageStatus::kNoDocument}) {
      SCOPED_TRACE(failing);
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

}  // namespace
