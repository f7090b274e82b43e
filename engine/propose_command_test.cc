#include "engine/propose_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/parse_command.h"
#include "engine/vocabulary.h"
#include "testing/memory_page.h"
#include "testing/memory_panes.h"

namespace {

// The proposal for the element at index of page, as the inspector asks for it.
std::optional<std::string> ProposeFor(CMemoryPage& page, int index) {
  page.elementAtPoint = index;
  ElementProperties inspected = page.elements[index].properties;
  return ProposeCommandAt(page, page, 0, 0, inspected);
}

// The position that the command line's search finds for line, -1 for none.
int FoundBy(CMemoryPage& page, const std::string& line) {
  CPageOperation operation(page);
  CMemoryPanes panes;
  const SearchOutcome found = FindElement(page, panes, ParseCommand(line), true);
  return found.result == SearchResult::kFound ? page.ElementIndexAt(found.position) : -1;
}

TEST(ProposeCommandTest, FirstFormThatResolvesToTheElement) {
  struct Case {
    const char* name;
    std::function<void(CMemoryPage&)> build;
    int inspected;
    std::string expected;
  };
  const Case cases[] = {
      {"unique id",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"id", "a"}, {"className", "box"}});
         p.Add({{"tagName", "DIV"}, {"id", "b"}, {"className", "box"}});
       },
       1, "click element that id = b"},
      {"duplicate ids: the first is found by its id",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"id", "x"}, {"className", "p"}});
         p.Add({{"tagName", "SPAN"}, {"id", "x"}, {"className", "q"}});
       },
       0, "click element that id = x"},
      {"duplicate ids: the second by its class",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"id", "x"}, {"className", "p"}});
         p.Add({{"tagName", "SPAN"}, {"id", "x"}, {"className", "q"}});
       },
       1, "click element that className = q"},
      {"no id, a unique class with blanks around it",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"className", "zy"}});
         p.Add({{"tagName", "DIV"}, {"className", " resources resources_1 "}});
       },
       1, "click element that className = resources resources_1"},
      {"a shared class told apart by text",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "A"}, {"className", "send-btn5"}, {"innerText", "取消"}});
         p.Add({{"tagName", "A"}, {"className", "send-btn5"}, {"innerText", " 开始升级 "}});
       },
       1, "click element that className = send-btn5 AND innerText = 开始升级"},
      {"only an ordinal tells them apart",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "LI"}, {"className", "item"}, {"innerText", "same"}});
         p.Add({{"tagName", "LI"}, {"className", "item"}, {"innerText", "same"}});
         p.Add({{"tagName", "LI"}, {"className", "item"}, {"innerText", "same"}});
       },
       2, "click element2 that className = item"},
      {"a text holding AND is tested by its longest piece",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "P"}, {"className", "c"}, {"innerText", "Tom"}});
         p.Add({{"tagName", "P"}, {"className", "c"}, {"innerText", "Tom AND Jerry"}});
       },
       1, "click element that className = c AND innerText have Jerry"},
      {"a text with line breaks",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "P"}, {"className", "c"}, {"innerText", "a"}});
         p.Add({{"tagName", "P"}, {"className", "c"}, {"innerText", "兵营\n等级 5\r\n升级"}});
       },
       1, "click element that className = c AND innerText have 等级 5"},
      {"a class that ends in AND cannot stand before a second condition",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"className", "BRAND"}, {"innerText", "x"}});
         p.Add({{"tagName", "DIV"}, {"className", "BRAND"}, {"innerText", "y"}});
       },
       1, "click element that tagName = DIV AND innerText = y"},
      {"Chinese titles, a class of blanks only",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"className", "   "}, {"title", "兵营 5"}});
         p.Add({{"tagName", "DIV"}, {"className", "   "}, {"title", "马厩 3"}});
       },
       1, "click element that title = 马厩 3"},
      {"an element of the head",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "HTML"}, {"innerText", "Game\nbody"}});
         p.Add({{"tagName", "HEAD"}});
         p.Add({{"tagName", "META"}});
         p.Add({{"tagName", "META"}});
         p.Add({{"tagName", "TITLE"}, {"innerText", "Game"}});
       },
       3, "click element1 that tagName = META"},
      {"an SVG element, its class read from its attribute",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "svg"}});
         p.Add({{"tagName", "rect"}, {"className", "bar"}});
         p.Add({{"tagName", "rect"}, {"className", "bar"}});
       },
       2, "click element1 that className = bar"},
      {"a long text is tested by its start",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "P"}, {"innerText", "short"}});
         p.Add(
             {{"tagName", "P"}, {"innerText", std::string(60, 'x') + "长" + std::string(60, 'y')}});
       },
       1,
       "click element that tagName = P AND innerText have " + std::string(60, 'x') + "长" +
           std::string(37, 'y')},
      {"a selection list, with its current choice",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "SELECT"}, {"id", "level"}}, ElementKind::kSelect).selectedIndex = 2;
       },
       0, "select 2 element that id = level"},
      {"a second selection list",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "SELECT"}}, ElementKind::kSelect);
         p.Add({{"tagName", "SELECT"}}, ElementKind::kSelect).selectedIndex = 1;
       },
       1, "select 1 element1 that tagName = SELECT"},
      {"a text input, with its current value",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "INPUT"}, {"id", "name"}}, ElementKind::kInput).value = " 张三 ";
       },
       0, "set element = [ 张三 ] that id = name"},
      {"a text input whose value no action can carry",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "INPUT"}, {"id", "name"}}, ElementKind::kInput).value = "a that b";
       },
       0, "click element that id = name"},
      {"a text area, with its current text",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "TEXTAREA"}, {"id", "letter"}}, ElementKind::kTextArea).value = "今晚";
       },
       0, "fill element = [今晚] that id = letter"},
  };
  for (const Case& c : cases) {
    CMemoryPage page;
    c.build(page);
    const std::optional<std::string> line = ProposeFor(page, c.inspected);
    ASSERT_TRUE(line.has_value()) << c.name;
    EXPECT_EQ(*line, c.expected) << c.name;
    EXPECT_EQ(FoundBy(page, *line), c.inspected) << c.name;
  }
}

// Every element of a page full of repeats gets a line that finds it and no other.
TEST(ProposeCommandTest, EveryElementOfAPageWithRepeatsIsFoundByItsProposal) {
  CMemoryPage page;
  for (int i = 0; i < 40; ++i) {
    page.Add({{"tagName", i % 3 ? "DIV" : "A"},
              {"id", i % 4 ? "" : "dup"},
              {"className", i % 5 ? "row" : "row odd"},
              {"title", i % 7 ? "" : "t" + std::to_string(i % 2)},
              {"innerText", i % 6 ? "text " + std::to_string(i % 4) : ""}});
  }
  for (int i = 0; i < 40; ++i) {
    const std::optional<std::string> line = ProposeFor(page, i);
    ASSERT_TRUE(line.has_value()) << i;
    EXPECT_EQ(FoundBy(page, *line), i) << *line;
    EXPECT_NE(FindVerb(ParseCommand(*line).action, kProposal), nullptr) << *line;
  }
}

TEST(ProposeCommandTest, AFewCallsWhateverTheSizeOfThePage) {
  CMemoryPage page;
  for (int i = 0; i < 5000; ++i) {
    page.Add({{"tagName", "DIV"}, {"className", "cell"}, {"innerText", "same"}});
  }
  page.calls = 0;
  const std::optional<std::string> line = ProposeFor(page, 4321);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "click element4321 that className = cell");
  EXPECT_LE(page.calls, 8);
}

TEST(ProposeCommandTest, NoProposalWhenThePageFailsOrChanged) {
  auto build = [](CMemoryPage& page) {
    page.Add({{"tagName", "DIV"}, {"className", "c"}, {"innerText", "one"}});
    page.Add({{"tagName", "DIV"}, {"className", "c"}, {"innerText", "two"}});
    page.elementAtPoint = 1;
  };
  const ElementProperties inspected{"", "c", "", "DIV", "two", "", "", ""};
  {
    CMemoryPage page;
    build(page);
    page.busy = true;
    EXPECT_FALSE(ProposeCommandAt(page, page, 0, 0, inspected));
  }
  {
    CMemoryPage page;
    build(page);
    page.elementAtPoint.reset();  // the element went away
    EXPECT_FALSE(ProposeCommandAt(page, page, 0, 0, inspected));
  }
  {
    CMemoryPage page;
    build(page);
    page.elements[1].properties.innerText = "three";  // changed since it was shown
    EXPECT_FALSE(ProposeCommandAt(page, page, 0, 0, inspected));
  }
  // Every call of the proposal in turn does not answer, or finds its list gone.
  CMemoryPage counting;
  build(counting);
  ASSERT_TRUE(ProposeCommandAt(counting, counting, 0, 0, inspected));
  for (PageStatus failing : {PageStatus::kBusy, PageStatus::kGone, PageStatus::kNoDocument}) {
    for (int call = 0; call < counting.calls; ++call) {
      CMemoryPage page;
      build(page);
      page.failingCall = call;
      page.failingStatus = failing;
      EXPECT_FALSE(ProposeCommandAt(page, page, 0, 0, inspected)) << call;
      EXPECT_EQ(page.beginCalls, page.endCalls) << call;
    }
  }
}

}  // namespace
