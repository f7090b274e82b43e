#include "engine/find_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text.h"
#include "testing/memory_page.h"
#include "testing/memory_panes.h"

namespace {

// TestCondition compares bytes as given and does no trimming of its own: "zl " differs from "zl".
// The empty value occurs in every text, so `have` with it holds for "abc" and `no` with it fails.
TEST(TestConditionTest, Operators) {
  struct Case {
    std::string text, op, value;
    bool holds;
  };
  // The last row takes the final two bytes of the three-byte character 丁 (E4 B8 81) as the value.
  // A plain byte search would find them, so the row holds the rule that a match starts at a
  // character's first byte.
  const Case cases[] = {
      {"zl", "=", "zl", true},
      {"zl x", "=", "zl", false},
      {"", "=", "", true},
      {"zl", "!=", "zl", false},
      {"zl ", "!=", "zl", true},
      {"<b>开始升级</b>", "have", "开始升级", true},
      {"abc", "have", "", true},
      {"", "have", "x", false},
      {"<b>开始升级</b>", "no", "开始升级", false},
      {"abc", "no", "", false},
      {"abc", "no", "x", true},
      {"abc", "HAVE", "x", true},  // unknown operators always hold
      {"abc", "", "x", true},
      {"abc", "==", "x", true},
      {"丁", "have", "\xB8\x81", false},  // no match inside a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TestCondition(c.text, c.op, c.value), c.holds)
        << "'" << c.text << "' " << c.op << " '" << c.value << "'";
  }
}

TEST(FormatElementInfoTest, OneLineAPropertyInOrderWithoutEscaping) {
  ElementProperties p{.id = "i",
                      .className = "c",
                      .title = "t",
                      .tagName = "DIV",
                      .innerText = "in\r\ner",
                      .outerText = "[out]",
                      .innerHTML = "<b>]</b>",
                      .outerHTML = "<div>x</div>",
                      .value = "v"};
  EXPECT_EQ(FormatElementInfo(p),
            "id[i]\r\nclassName[c]\r\ntitle[t]\r\ntagName[DIV]\r\ninnerText[in\r\ner]\r\n"
            "outerText[[out]]\r\ninnerHTML[<b>]</b>]\r\nouterHTML[<div>x</div>]\r\nvalue[v]\r\n");
  EXPECT_TRUE(FormatElementInfo({}).starts_with("id[]\r\nclassName[]\r\ntitle[]\r\n"));
}

// A pane shows the first 4,096 characters of each property; a cut never splits a character.
TEST(FormatElementInfoTest, EachPropertyIsCutToWhatAPaneShows) {
  std::string chinese;
  for (int i = 0; i < 5000; ++i) chinese += "开";
  const std::string ascii(4097, 'x');
  ElementProperties p{.id = "i",
                      .className = "c",
                      .title = "t",
                      .tagName = "DIV",
                      .innerText = chinese,
                      .outerText = ascii,
                      .innerHTML = std::string(4096, 'y')};
  const std::string info = FormatElementInfo(p);
  EXPECT_NE(info.find("innerText[" + chinese.substr(0, 4096 * 3) + "]\r\n"), std::string::npos);
  EXPECT_NE(info.find("outerText[" + ascii.substr(0, 4096) + "]\r\n"), std::string::npos);
  EXPECT_NE(info.find("innerHTML[" + std::string(4096, 'y') + "]\r\n"), std::string::npos);
}

// The outcome of a search, with position the index in page.elements of the element found.
SearchOutcome FindIn(CMemoryPage& page, IInfoPane& panes, const std::string& line, bool trim) {
  SearchOutcome outcome = FindElement(page, panes, ParseCommand(line), trim);
  // A page that narrows may hand out a list shorter than page.elements, so a list position means
  // nothing to a test until it is mapped. The mapping works here because FindElement leaves its
  // operation open, and it is done for a found element only, as other outcomes carry no position.
  if (outcome.result == SearchResult::kFound)
    outcome.position = page.ElementIndexAt(outcome.position);
  return outcome;
}

// The framework builds a new fixture for each test, so no elements, counts or pane text pass from
// one test to the next.
class FindElementTest : public ::testing::Test {
 protected:
  SearchOutcome Find(const std::string& line, bool trim = true) {
    return FindIn(page, panes, line, trim);
  }

  CMemoryPage page;
  CMemoryPanes panes;
};

// A text that fills a read (kMaxPageTextBytes) may be only the start of the element's text, which
// the page cut. The re-test of the page's answer, whose element the page chose on the whole text,
// refuses only what that start shows false; FindElement, which decides by itself, takes only what
// the start shows true, and passes over an element that it leaves open. A text longer than any
// read (the in-memory page's) is whole and decided as it is.
TEST_F(FindElementTest, ACutTextDecidesOnlyWhatItsStartDecides) {
  // The 7 bytes left out make room for "head" (4) and the "xxx" or three blanks at the end (3), so
  // cut and endsInBlanks are exactly kMaxPageTextBytes long, the length at which a text counts as
  // possibly cut.
  const std::string xs(kMaxPageTextBytes - 7, 'x');
  const std::string cut = "head" + xs + "xxx";
  const std::string endsInBlanks = "head" + xs + "   ";
  struct Case {
    // Refers to one of the strings declared before the table, which must outlive it; a copy in
    // each row would repeat a text as long as a full read.
    const std::string& text;
    std::string condition;
    bool trim;
    bool reTestMeets, findElementTakes;
  };
  // Six bytes longer than a full read, so it is taken as complete: `no SECRET` fails and `have
  // SECRET` holds in both functions, where the same conditions on cut stay open.
  const std::string whole = cut + "SECRET";
  // Where the two expected values differ, the start leaves the condition open: the re-test lets
  // the element through and the search passes over it. For example, `!= cut` is open because more
  // text may follow the start, but `!= other` is settled since "other" does not begin with it.
  const Case cases[] = {
      {cut, "have head", false, true, true},
      {cut, "have SECRET", false, true, false},
      {cut, "no head", false, false, false},
      {cut, "no SECRET", false, true, false},
      {cut, "= " + cut + "tail", false, true, false},
      {cut, "= other", false, false, false},
      {cut, "!= " + cut, false, true, false},
      {cut, "!= other", false, true, true},
      // Trimmed, blanks at the cut may be the end of the whole text, or lie inside it.
      {endsInBlanks, "= head" + xs, true, true, false},
      {endsInBlanks, "= head" + xs, false, false, false},
      {endsInBlanks, "!= head" + xs, true, true, false},
      {endsInBlanks, "!= head" + xs, false, true, true},
      {whole, "no SECRET", false, false, false},
      {whole, "have SECRET", false, true, true},
  };
  for (const Case& c : cases) {
    // Shortened because some conditions carry a value as long as a full read, which would flood a
    // failure message.
    SCOPED_TRACE(c.condition.substr(0, 20) + (c.trim ? " (trimmed)" : ""));
    const ParsedCommand command = ParseCommand("click element that innerText " + c.condition);
    ElementProperties answered;
    answered.innerText = c.text;
    EXPECT_EQ(MeetsConditions(command, c.trim, answered), c.reTestMeets);
    // The same text goes through a search of its own on a new page. innerText is not a property
    // that CanNarrowBy accepts, so the page cannot settle the condition beforehand and the
    // engine's own decision is what gets tested.
    CMemoryPage texts;
    texts.Add({{"innerText", c.text}});
    EXPECT_EQ(FindElement(texts, panes, command, c.trim).result == SearchResult::kFound,
              c.findElementTakes);
  }
}

// Three rules meet here: "zl x" is no match for `=`, the earlier of two equal matches wins, and
// the pane shows that element's properties, with tagName A telling it from the third.
TEST_F(FindElementTest, TakesFirstExactMatchAndShowsIt) {
  page.Add({{"className", "zl x"}});
  page.Add({{"className", "zl"}, {"tagName", "A"}});
  page.Add({{"className", "zl"}});
  const SearchOutcome outcome = Find("click element that className = zl");
  EXPECT_EQ(outcome.result, SearchResult::kFound);
  EXPECT_EQ(outcome.position, 1);
  EXPECT_EQ(panes.info, FormatElementInfo(page.elements[1].properties));
  EXPECT_EQ(page.endCalls, 0);  // the caller ends the operation
}

// The ordinal counts matches, not elements: element1 skips the match at 0 and the non-match at 1
// and lands on 2. With two matches, element2 is one past the end, and the pane keeps what it
// showed.
TEST_F(FindElementTest, OrdinalCountsMatchesPassedOver) {
  page.Add({{"className", "cg"}, {"title", "first"}});
  page.Add({{"className", "other"}});
  page.Add({{"className", "cg"}, {"title", "second"}});
  EXPECT_EQ(Find("click element that className = cg").position, 0);
  EXPECT_EQ(Find("click element1 that className = cg").position, 2);
  EXPECT_EQ(Find("click element-1 that className = cg").position, 0);
  panes.info = "last shown";
  EXPECT_EQ(Find("click element2 that className = cg").result, SearchResult::kNotFound);
  EXPECT_EQ(panes.info, "last shown");
}

// With nothing to test, each element is a match, so the valid ordinals for five elements are 0 to
// 4 and element5 finds nothing.
TEST_F(FindElementTest, WithoutConditionsOrdinalIsThePosition) {
  for (int i = 0; i < 5; ++i) page.Add({{"id", std::to_string(i)}});
  EXPECT_EQ(Find("click element that ").position, 0);
  EXPECT_EQ(Find("click element3 that ").position, 3);
  EXPECT_EQ(Find("click element5 that ").result, SearchResult::kNotFound);
}

TEST_F(FindElementTest, TrimSwitchDecidesOnBlanksAroundTheText) {
  page.Add({{"innerText", " 势力任务 "}});
  EXPECT_EQ(Find("click element that innerText = 势力任务", true).result, SearchResult::kFound);
  EXPECT_EQ(Find("click element that innerText = 势力任务", false).result, SearchResult::kNotFound);
}

// The property "name" reads as empty for both elements, so `= x` fails for each and `!= x` holds
// for each, which makes element1 the second element, at position 1.
TEST_F(FindElementTest, UnknownPropertyReadsEmptyWithoutAskingThePage) {
  page.Add({{"id", "a"}});
  page.Add({{"id", "b"}});
  EXPECT_EQ(Find("click element that name = x").result, SearchResult::kNotFound);
  EXPECT_EQ(Find("click element1 that name != x").position, 1);
  EXPECT_EQ(page.readPropertyCalls, 0);
}

TEST_F(FindElementTest, RoundTripsGrowWithConditionsNotElements) {
  for (int i = 0; i < 200; ++i) {
    page.Add({{"className", i % 2 ? "send-btn5" : "x"}, {"outerHTML", i == 151 ? "开始升级" : ""}});
  }
  const SearchOutcome outcome =
      Find("click element that className = send-btn5 AND outerHTML have 开始升级");
  EXPECT_EQ(outcome.position, 151);
  EXPECT_EQ(page.propertiesRead, (std::vector<std::string>{"className", "outerHTML"}));
  EXPECT_EQ(page.calls,
            3);  // the list with its first read, the second read, the element's properties
}

// A search with one condition reads the head of a large page first and the rest only when the
// head does not hold its element; with more conditions the first is read for all elements at once.
TEST_F(FindElementTest, OneConditionReadsTheRestOnlyWhenTheHeadFallsShort) {
  // Without narrowing the list keeps its 2,000 elements. A page that narrowed by className could
  // drop the "x" elements, and index 1500 would no longer lie beyond the head.
  page.narrows = false;
  for (int i = 0; i < 2000; ++i) {
    const bool hit = i == 3 || i == 1500;
    page.Add({{"className", hit ? " hit " : "x"}, {"id", i == 1500 ? "late" : ""}});
  }
  // Index 3 lies in the head and 1500 beyond it, so one read is enough for the first match and the
  // second needs another. In the last row the two reads are className and then id, not head and
  // rest.
  const struct {
    std::string line;
    bool trim;
    int position;  // -1: not found
    int reads;     // ReadProperty calls
  } cases[] = {
      {"click element that className = hit", true, 3, 1},
      {"click element 1 that className = hit", true, 1500, 2},
      {"click element 2 that className = hit", true, -1, 2},
      {"click element that className = hit", false, -1, 2},  // untrimmed: no element is "hit"
      {"click element that className have hit", false, 3, 1},
      {"click element that className = hit AND id = late", true, 1500, 2},
  };
  for (const auto& c : cases) {
    // The page is shared by the rows, so the count starts again for each search.
    page.readPropertyCalls = 0;
    const SearchOutcome outcome = Find(c.line, c.trim);
    EXPECT_EQ(outcome.result, c.position < 0 ? SearchResult::kNotFound : SearchResult::kFound)
        << c.line;
    if (c.position >= 0) {
      EXPECT_EQ(outcome.position, c.position) << c.line;
    }
    EXPECT_EQ(page.readPropertyCalls, c.reads) << c.line;
  }
}

TEST_F(FindElementTest, AFailedReadOfTheRestEndsTheSearch) {
  for (int i = 0; i < 1000; ++i) page.Add({{"className", i == 900 ? "hit" : "x"}});
  const struct {
    PageStatus status;
    SearchResult result;
  } cases[] = {{PageStatus::kBusy, SearchResult::kBusy},
               {PageStatus::kGone, SearchResult::kNotFound}};
  for (const auto& c : cases) {
    // failingCall picks a call by its place in this count, starting at 0, so the count must go
    // back to 0 before each search or the second case would never reach the failing call.
    page.calls = 0;
    page.failingCall = 1;  // the list with its head's read, then the rest's
    page.failingStatus = c.status;
    EXPECT_EQ(Find("click element that className = hit").result, c.result);
  }
}

// Records which property each operation's beginning reads.
class CBeginRecordingPage : public CMemoryPage {
 public:
  // Notes the name and leaves the work to the memory page, so searches run on it give the same
  // results as on a plain one.
  PageStatus BeginOperationReading(const Condition* narrowing, bool trimProperty,
                                   const std::string& name, int limit,
                                   std::vector<std::string>* texts, bool* more) override {
    namesReadAtBegin.push_back(name);
    return CMemoryPage::BeginOperationReading(narrowing, trimProperty, name, limit, texts, more);
  }
  std::vector<std::string> namesReadAtBegin;
};

TEST(FindElementBeginTest, FirstConditionIsReadInTheCallThatTakesTheList) {
  CBeginRecordingPage page;
  CMemoryPanes panes;
  page.Add({{"className", "a"}, {"id", "x"}});
  page.Add({{"className", "b"}, {"id", "y"}});
  const auto find = [&](const std::string& line) {
    return FindIn(page, panes, line, true).position;
  };
  EXPECT_EQ(find("click element that className = b AND id = y"), 1);
  EXPECT_EQ(find("click element that name != x AND id = y"), 1);  // not one of the properties
  EXPECT_EQ(find("click element1 that "), 1);
  EXPECT_EQ(page.namesReadAtBegin, std::vector<std::string>{"className"});
  EXPECT_EQ(page.propertiesRead, (std::vector<std::string>{"className", "id", "id"}));
}

// The className test rules out the only element, so fetching outerHTML, which can be large, would
// change nothing.
TEST_F(FindElementTest, ConditionsAfterNoCandidateLeftAreNotRead) {
  page.Add({{"className", "a"}});
  EXPECT_EQ(Find("click element that className = b AND outerHTML have x").result,
            SearchResult::kNotFound);
  EXPECT_EQ(page.propertiesRead, std::vector<std::string>{"className"});
}

// The busy check comes before any call, so the page is not asked even for its list and the pane is
// left alone.
TEST_F(FindElementTest, BusyViewIsNotRead) {
  page.Add({{"className", "zl"}});
  page.busy = true;
  panes.info = "before";
  EXPECT_EQ(Find("click element that className = zl").result, SearchResult::kBusy);
  EXPECT_EQ(page.calls, 0);
  EXPECT_EQ(panes.info, "before");
}

TEST_F(FindElementTest, NoDocumentIsNotFound) {
  page.noDocument = true;
  EXPECT_EQ(Find("click element that ").result, SearchResult::kNotFound);
}

TEST_F(FindElementTest, FailedRoundTripsEndTheSearch) {
  struct Case {
    int failingCall;  // 0 the list with its property read, 1 the element's properties
    PageStatus status;
    SearchResult expected;
  };
  const Case cases[] = {
      {0, PageStatus::kBusy, SearchResult::kBusy},
      {1, PageStatus::kBusy, SearchResult::kBusy},
      {0, PageStatus::kGone, SearchResult::kNotFound},
      {1, PageStatus::kGone, SearchResult::kNotFound},
      {0, PageStatus::kNoDocument, SearchResult::kNotFound},
  };
  // Each case gets a new page, so its calls count from 0. In the cases with failingCall 1 the
  // element has already matched and the read of its eight properties fails; the search must still
  // not report it as found or touch the pane.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingCall);
    CMemoryPage failing;
    failing.Add({{"className", "zl"}});
    failing.failingCall = c.failingCall;
    failing.failingStatus = c.status;
    panes.info = "before";
    EXPECT_EQ(
        FindElement(failing, panes, ParseCommand("click element that className = zl"), true).result,
        c.expected);
    EXPECT_EQ(panes.info, "before");
  }
}

TEST_F(FindElementTest, ReadElementPropertyAsksOnlyForKnownNames) {
  page.Add({{"title", " 聚义厅 12 "}});
  int count = 0;
  // Positions refer to the list of an open operation, so one is begun before position 0 can be
  // read.
  page.BeginOperation(&count);
  std::string text;
  EXPECT_EQ(ReadElementProperty(page, 0, "title", &text), PageStatus::kOk);
  EXPECT_EQ(text, " 聚义厅 12 ");
  EXPECT_EQ(ReadElementProperty(page, 0, "name", &text), PageStatus::kOk);
  // The unknown name overwrites the title left in text by the read before it, so the caller gets
  // the empty text and not a stale one.
  EXPECT_EQ(text, "");
  EXPECT_EQ(page.readPropertyCalls, 1);
}

}  // namespace

namespace {

TEST(CanNarrowByTest, OnlyConditionsThatTheLookupsServeExactly) {
  // The refused rows each break one rule: an operator other than `=` and `have` (case counts), an
  // empty value, a property outside the three, or a value that the page's text may not hold
  // exactly. The last value is built with its length, since a plain literal would end at the zero
  // byte.
  const struct {
    Condition condition;
    bool narrows;
  } cases[] = {
      {{"id", "=", "x", ""}, true},
      {{"className", "have", "a b", ""}, true},
      {{"title", "=", "农场 12", ""}, true},
      {{"id", "!=", "x", ""}, false},
      {{"className", "no", "x", ""}, false},
      {{"title", "=", "", ""}, false},
      {{"tagName", "=", "B", ""}, false},
      {{"innerText", "have", "x", ""}, false},
      {{"name", "=", "x", ""}, false},
      {{"id", "HAVE", "x", ""}, false},
      {{"id", "=", "a\xEF\xBF\xBD", ""}, false},  // U+FFFD
      {{"id", "=", "a\xB8", ""}, false},          // no UTF-8
      {{"id", "=", std::string("a\0b", 3), ""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanNarrowBy(c.condition), c.narrows)
        << c.condition.property << " " << c.condition.op << " " << c.condition.value;
  }
}

// Narrowing may change the cost of a search but not its result, so each line runs on two pages
// with equal elements, one of which narrows.
TEST(FindElementNarrowedTest, FindsWhatTheWholeListGives) {
  CMemoryPage narrowing;  // narrows as loosely as a page may
  CMemoryPage whole;
  whole.narrows = false;
  for (IPage* page : {static_cast<IPage*>(&narrowing), static_cast<IPage*>(&whole)}) {
    auto& memory = *static_cast<CMemoryPage*>(page);
    // Indices divisible by 3 get " row ", 234 of the 700. Trimmed, ordinal 233 of `className =
    // row` is therefore the last match, at index 699, and ordinal 200 is index 600; untrimmed, no
    // element equals "row".
    for (int i = 0; i < 700; ++i) {
      memory.Add({{"className", i % 3 == 0 ? " row " : "row odd"},
                  {"id", "r" + std::to_string(i)},
                  {"title", i == 650 ? "last" : ""}});
    }
  }
  CMemoryPanes narrowedPanes, allPanes;
  const std::string lines[] = {
      "click element that className = row",
      "click element 200 that className = row",
      "click element 233 that className = row",
      "click element 400 that className have row",
      "click element that tagName != B AND title = last",
      "click element that id = r649 AND className = row odd",
      "click element that id != r0 AND className = row",
  };
  for (const std::string& line : lines) {
    for (const bool trim : {true, false}) {
      // A search that finds nothing leaves its pane as it was, so text from the previous line must
      // be cleared before the panes are compared.
      narrowedPanes.info.clear();
      allPanes.info.clear();
      const SearchOutcome narrowed =
          FindElement(narrowing, narrowedPanes, ParseCommand(line), trim);
      const SearchOutcome all = FindElement(whole, allPanes, ParseCommand(line), trim);
      // Positions are not compared, since each counts in its own page's list and the narrowed list
      // may be shorter. The ids differ between elements, so equal pane texts prove that the same
      // element was found.
      EXPECT_EQ(narrowed.result, all.result) << line << trim;
      EXPECT_EQ(narrowedPanes.info, allPanes.info) << line << trim;  // the same element's texts
    }
  }
  // Seven lines, each trimmed and untrimmed, make 14 searches. Entry 8 is the fifth line trimmed,
  // which skips `tagName != B` for the title condition, and entry 13 is the last line untrimmed,
  // which skips `id != r0`.
  EXPECT_EQ(narrowing.narrowedBy.size(), 14u);
  EXPECT_EQ(narrowing.narrowedBy[8],
            "title = last trimmed");  // the first condition it may narrow by
  EXPECT_EQ(narrowing.narrowedBy[13], "className = row");
}

}  // namespace
