/*
 * Checks the command lines proposed for inspected elements against small pages built in memory. A
 * case builds a page, asks for the proposal of one element by its index, compares the line with
 * the exact text expected, and then runs that line through the parser and the search, trimmed and
 * untrimmed, to see that it leads back to the same element. Other tests bound the number of page
 * calls, make each call fail in turn, and put a page in between whose ranks ignore the element's
 * texts. Indexes count the elements in the order they were added, while positions belong to the
 * list of a running operation.
 */
#include "engine/propose_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/parse_command.h"
#include "engine/vocabulary.h"
#include "testing/forwarding_page.h"
#include "testing/memory_page.h"
#include "testing/memory_panes.h"

namespace {

// The proposal for the element at index of page, as the inspector asks for it.
std::optional<std::string> ProposeFor(CMemoryPage& page, int index) {
  // Must come before the proposal is asked for, which takes its element from the point and not
  // from an index.
  page.elementAtPoint = index;
  // Read from the page itself, so that the proposal's comparison of the inspected texts with the
  // present ones succeeds.
  ElementProperties inspected = page.elements[index].properties;
  return ProposeCommandAt(page, page, 0, 0, inspected);
}

// The position that the command line's search (trimmed) or a script's (untrimmed) finds for
// line, -1 for none.
int FoundBy(CMemoryPage& page, const std::string& line, bool trimmed = true) {
  // The position found belongs to this operation's list, so the operation has to stay open until
  // ElementIndexAt has turned it into an index.
  CPageOperation operation(page);
  CMemoryPanes panes;
  const SearchOutcome found = FindElement(page, panes, ParseCommand(line), trimmed);
  // The position is read only for a found result; -1 can equal no index that a case inspects.
  return found.result == SearchResult::kFound ? page.ElementIndexAt(found.position) : -1;
}

// Whether both searches find the element at index, and no other, by line.
::testing::AssertionResult FindsInBothSearches(CMemoryPage& page, const std::string& line,
                                               int index) {
  // A class with blanks around it can equal a value in the trimmed search and fail in the
  // untrimmed one, so one search alone would not prove the line.
  for (const bool trimmed : {true, false}) {
    const int found = FoundBy(page, line, trimmed);
    if (found != index) {
      return ::testing::AssertionFailure()
             << (trimmed ? "the command line" : "a script") << " finds " << found << " by " << line;
    }
  }
  return ::testing::AssertionSuccess();
}

// A page, the element inspected on it and the line expected for it.
struct ProposalCase {
  const char* name;
  std::function<void(CMemoryPage&)> build;
  // Index of the element in the order in which build adds them, from 0.
  int inspected;
  std::string expected;
};

// Each case's proposal is the line expected, which finds that element in both searches.
template <size_t N>
void ExpectProposals(const ProposalCase (&cases)[N]) {
  for (const ProposalCase& c : cases) {
    CMemoryPage page;
    c.build(page);
    const std::optional<std::string> line = ProposeFor(page, c.inspected);
    // Leaves this helper at once, so a case without a line also ends the cases after it; the next
    // lines dereference the optional.
    ASSERT_TRUE(line.has_value()) << c.name;
    EXPECT_EQ(*line, c.expected) << c.name;
    EXPECT_TRUE(FindsInBothSearches(page, *line, c.inspected)) << c.name;
  }
}

TEST(ProposeCommandTest, FirstFormThatResolvesToTheElement) {
  const ProposalCase cases[] = {
      {"unique id",
       [](CMemoryPage& p) {
         // The id form has rank 0 and no later match, so it is returned without ranking the class.
         p.Add({{"tagName", "DIV"}, {"id", "a"}, {"className", "box"}});
         p.Add({{"tagName", "DIV"}, {"id", "b"}, {"className", "box"}});
       },
       1, "click element that id = b"},
      {"duplicate ids: the first is found by the class that it alone has",
       [](CMemoryPage& p) {
         // "id = x" gives element 0 rank 0 but with a match after it, so it does not count as
         // alone; "className = p" does.
         p.Add({{"tagName", "DIV"}, {"id", "x"}, {"className", "p"}});
         p.Add({{"tagName", "SPAN"}, {"id", "x"}, {"className", "q"}});
       },
       0, "click element that className = p"},
      {"duplicate ids: the second by its class",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"id", "x"}, {"className", "p"}});
         p.Add({{"tagName", "SPAN"}, {"id", "x"}, {"className", "q"}});
       },
       1, "click element that className = q"},
      {"no id, a unique class with blanks around it",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"className", "zy"}});
         // The trimmed search ranks "className = resources resources_1" at 0, but the untrimmed
         // one does not match the text with its blanks. The ranks differ, so "=" becomes "have".
         p.Add({{"tagName", "DIV"}, {"className", " resources resources_1 "}});
       },
       1, "click element that className have resources resources_1"},
      {"a shared class told apart by text",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "A"}, {"className", "send-btn5"}, {"innerText", "取消"}});
         // The blanks are around the text only, yet both conditions turn to "have", because the
         // whole form is rewritten when the two searches disagree.
         p.Add({{"tagName", "A"}, {"className", "send-btn5"}, {"innerText", " 开始升级 "}});
       },
       1, "click element that className have send-btn5 AND innerText have 开始升级"},
      {"only an ordinal tells them apart",
       [](CMemoryPage& p) {
         // Three forms give the last element rank 2, and the stable sort keeps the first of them,
         // the class. The ordinal is the number of matches before the element, so the third match
         // is element2.
         p.Add({{"tagName", "LI"}, {"className", "item"}, {"innerText", "same"}});
         p.Add({{"tagName", "LI"}, {"className", "item"}, {"innerText", "same"}});
         p.Add({{"tagName", "LI"}, {"className", "item"}, {"innerText", "same"}});
       },
       2, "click element2 that className = item"},
      {"a text holding AND is tested by its longest piece",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "P"}, {"className", "c"}, {"innerText", "Tom"}});
         // Splitting at "AND " leaves "Tom" and "Jerry"; the longer piece, 5 bytes against 3, is
         // tested.
         p.Add({{"tagName", "P"}, {"className", "c"}, {"innerText", "Tom AND Jerry"}});
       },
       1, "click element that className = c AND innerText have Jerry"},
      {"a text with line breaks",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "P"}, {"className", "c"}, {"innerText", "a"}});
         // The figure breaks the text as the line breaks do. The pieces 兵营, 等级 and 升级 are 6 bytes
         // each in UTF-8, and only a longer piece replaces an earlier one, so the first stays.
         p.Add({{"tagName", "P"}, {"className", "c"}, {"innerText", "兵营\n等级 5\r\n升级"}});
       },
       1, "click element that className = c AND innerText have 兵营"},
      {"a class that ends in AND cannot stand before a second condition",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"className", "BRAND"}, {"innerText", "x"}});
         // "BRAND" passes as a value by itself, but the blank written after it completes "AND ".
         // The line then does not parse back to its conditions, and the form is skipped.
         p.Add({{"tagName", "DIV"}, {"className", "BRAND"}, {"innerText", "y"}});
       },
       1, "click element that tagName = DIV AND innerText = y"},
      {"Chinese titles, a class of blanks only",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"className", "   "}, {"title", "兵营 5"}});
         p.Add({{"tagName", "DIV"}, {"className", "   "}, {"title", "马厩 3"}});
       },
       1, "click element that title have 马厩"},
      {"an element of the head",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "HTML"}, {"innerText", "Game\nbody"}});
         p.Add({{"tagName", "HEAD"}});
         p.Add({{"tagName", "META"}});
         // Without id, title, class or text only "tagName = META" is left, and one META stands
         // before this one.
         p.Add({{"tagName", "META"}});
         p.Add({{"tagName", "TITLE"}, {"innerText", "Game"}});
       },
       3, "click element1 that tagName = META"},
      {"an SVG element, its class read from its attribute",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "svg"}});
         p.Add({{"tagName", "rect"}, {"className", "bar"}});
         // With no text the form of class and text shrinks to the class alone and is dropped as a
         // repeat. The tag name also ranks the element 1, and the class wins the tie by coming
         // first.
         p.Add({{"tagName", "rect"}, {"className", "bar"}});
       },
       2, "click element1 that className = bar"},
      {"a long text is tested by its start",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "P"}, {"innerText", "short"}});
         // The limit is 100 bytes, not characters: 60 for the x, 3 for 长 and 37 for the y.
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
         // The first 1 in the line is the current choice, the second the element's rank among the
         // lists.
         p.Add({{"tagName", "SELECT"}}, ElementKind::kSelect).selectedIndex = 1;
       },
       1, "select 1 element1 that tagName = SELECT"},
      {"a text input, with its current value",
       [](CMemoryPage& p) {
         // The blanks inside the brackets belong to the value and must come through; only
         // condition values are trimmed.
         p.Add({{"tagName", "INPUT"}, {"id", "name"}}, ElementKind::kInput).value = " 张三 ";
       },
       0, "set element = [ 张三 ] that id = name"},
      {"a text input whose value no action can carry",
       [](CMemoryPage& p) {
         // The " that " in the value keeps the set line from parsing back as written, so the click
         // that proposals allow as a second action is used.
         p.Add({{"tagName", "INPUT"}, {"id", "name"}}, ElementKind::kInput).value = "a that b";
       },
       0, "click element that id = name"},
      {"a text area, with its current text",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "TEXTAREA"}, {"id", "letter"}}, ElementKind::kTextArea).value = "今晚";
       },
       0, "fill element = [今晚] that id = letter"},
  };
  ExpectProposals(cases);
}

// A line that is to work on the next round of a game leans on nothing that the game changes:
// figures of levels, counts and times, what the page changed while the user watched, and the
// classes that come and go with the pointer.
TEST(ProposeCommandTest, TheFormLeastLikelyToBreakWins) {
  // No changed properties, one hover word. The builders below capture it by reference, so it has
  // to outlive the call that runs them.
  const ElementChanges hot{{}, {"hot"}};
  const ProposalCase cases[] = {
      {"a countdown is tested by its words",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "DIV"}, {"className", "row"}, {"innerText", "完成"}});
         // Breaking at the figures leaves 剩余 and ":", and the longer one is tested.
         p.Add({{"tagName", "DIV"}, {"className", "row"}, {"innerText", "剩余 00:22"}});
       },
       1, "click element that className = row AND innerText have 剩余"},
      {"a level figure with no words is not tested",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "SPAN"}, {"className", "item-level"}, {"innerText", "3"}});
         // "12" leaves no piece without figures, so the text condition drops out and the class
         // alone ranks the element 1.
         p.Add({{"tagName", "SPAN"}, {"className", "item-level"}, {"innerText", "12"}});
       },
       1, "click element1 that className = item-level"},
      {"a title before a class, without its level",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "A"}, {"className", "building"}, {"title", "官邸 3"}});
         // "building b2" would be unique too, but the title form is tried earlier and already
         // finds the element alone.
         p.Add({{"tagName", "A"}, {"className", "building b2"}, {"title", "集市 1"}});
       },
       1, "click element that title have 集市"},
      {"the figures of a class name tell elements apart",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "A"}, {"className", "resources resources_0"}, {"title", "农田 1"}});
         // Without figures both titles read 农田, which ranks this element 1. A class is not a shown
         // text and keeps its figures, so it decides.
         p.Add({{"tagName", "A"}, {"className", "resources resources_4"}, {"title", "农田 2"}});
       },
       1, "click element that className = resources resources_4"},
      {"a hover class is left out of the class",
       [&](CMemoryPage& p) {
         p.Add({{"tagName", "BUTTON"}, {"className", "other"}});
         p.Add({{"tagName", "BUTTON"}, {"className", "hov hot"}}).changes = hot;
       },
       1, "click element that className have hov"},
      {"the longest run of the other words",
       [&](CMemoryPage& p) {
         p.Add({{"tagName", "BUTTON"}, {"className", "btn"}});
         // The hover word splits the class into "btn big" and "send". A run stays as it stands in
         // the text, since "have" looks for it in one piece.
         p.Add({{"tagName", "BUTTON"}, {"className", "btn big hot send"}}).changes = hot;
       },
       1, "click element that className have btn big"},
      {"a class of hover words only is not tested",
       [&](CMemoryPage& p) {
         p.Add({{"tagName", "BUTTON"}, {"innerText", "取消"}});
         p.Add({{"tagName", "BUTTON"}, {"className", "hot"}, {"innerText", "发送"}}).changes = hot;
       },
       1, "click element that tagName = BUTTON AND innerText = 发送"},
      {"properties that the page changed meanwhile are not tested",
       [](CMemoryPage& p) {
         p.Add({{"tagName", "SPAN"}, {"className", "clock"}, {"innerText", "a"}});
         // The id is unique but changed while watched, so its form is left out; the text goes for
         // the same reason, leaving the class with rank 1.
         p.Add({{"tagName", "SPAN"}, {"id", "t-a"}, {"className", "clock"}, {"innerText", "b"}})
             .changes = {{"id", "innerText", "outerText"}, {}};
       },
       1, "click element1 that className = clock"},
      {"blanks around some titles: the same element in both searches",
       [](CMemoryPage& p) {
         // For index 2 "title = t" has rank 2 trimmed, but rank 1 untrimmed, where " t" does not
         // match. One ordinal cannot serve both, so "have" is used, with rank 2 in either search.
         for (const char* title : {" t", "t", "t", "t"})
           p.Add({{"tagName", "DIV"}, {"title", title}});
       },
       2, "click element2 that title have t"},
  };
  ExpectProposals(cases);
}

// Every element of a page full of repeats gets a line that finds it and no other.
TEST(ProposeCommandTest, EveryElementOfAPageWithRepeatsIsFoundByItsProposal) {
  CMemoryPage page;
  // The different divisors make the properties repeat out of step. Element 4, for example, is
  // second with the id "dup", and its other forms rank it 2 or later, so its line uses that id
  // with ordinal 1.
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
    EXPECT_TRUE(FindsInBothSearches(page, *line, i));
    EXPECT_NE(FindVerb(ParseCommand(*line).action, kProposal), nullptr) << *line;
  }
}

TEST(ProposeCommandTest, AFewCallsWhateverTheSizeOfThePage) {
  CMemoryPage page;
  for (int i = 0; i < 5000; ++i) {
    page.Add({{"tagName", "DIV"}, {"className", "cell"}, {"innerText", "same"}});
  }
  // Leaves only the proposal's own calls in the count.
  page.calls = 0;
  const std::optional<std::string> line = ProposeFor(page, 4321);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "click element4321 that className = cell");
  // A fixed bound on a page of 5000 equal elements: a call for each match before the element would
  // take thousands.
  EXPECT_LE(page.calls, 8);
}

TEST(ProposeCommandTest, NoProposalWhenThePageFailsOrChanged) {
  auto build = [](CMemoryPage& page) {
    page.Add({{"tagName", "DIV"}, {"className", "c"}, {"innerText", "one"}});
    page.Add({{"tagName", "DIV"}, {"className", "c"}, {"innerText", "two"}});
    page.elementAtPoint = 1;
  };
  // Written out by hand, so it keeps the texts first shown when a block below changes the page; it
  // has to match element 1 as built.
  const ElementProperties inspected{.className = "c", .tagName = "DIV", .innerText = "two"};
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
  // A complete run supplies the number of calls for the loops below, so it has to succeed first.
  ASSERT_TRUE(ProposeCommandAt(counting, counting, 0, 0, inspected));
  for (PageStatus failing : {PageStatus::kBusy, PageStatus::kGone, PageStatus::kNoDocument}) {
    // Calls are numbered from 0, and each round builds a new page so that no state is left from
    // the failure before.
    for (int call = 0; call < counting.calls; ++call) {
      CMemoryPage page;
      build(page);
      page.failingCall = call;
      page.failingStatus = failing;
      EXPECT_FALSE(ProposeCommandAt(page, page, 0, 0, inspected)) << call;
      // Returning early must still close the operation, whichever call failed.
      EXPECT_EQ(page.beginCalls, page.endCalls) << call;
    }
  }
}

// A page whose world ranks an element first and alone among the matches of every form, whatever
// its texts: the rank of a form stands only where the element's own texts meet it.
class CEverythingFirstPage : public CForwardingPage {
 public:
  using CForwardingPage::CForwardingPage;
  // Rank 0 with no match after it is the answer that makes the proposal take a form at once, so
  // only the check of the element's own texts can hold it back.
  PageStatus RankOf(int, const ParsedCommand&, bool, int* rank, bool* followed) override {
    *rank = 0;
    *followed = false;
    return PageStatus::kOk;
  }
};

TEST(ProposeCommandTest, ARankStandsOnlyWhereTheElementsTextsMeetTheForm) {
  CMemoryPage page;
  // The page answers 0 for both searches. The element's texts fail the untrimmed one, which sets
  // that rank to -1; without this check the ranks would agree and "=" would stay in the line.
  page.Add({{"tagName", "DIV"}, {"className", " cell "}});
  page.elementAtPoint = 0;
  CEverythingFirstPage lying(page);
  const ElementProperties inspected = page.elements[0].properties;
  // The queue's search fails "className = cell" on " cell ": the form tests with "have".
  EXPECT_EQ(ProposeCommandAt(lying, lying, 0, 0, inspected),
            "click element that className have cell");
}

}  // namespace
