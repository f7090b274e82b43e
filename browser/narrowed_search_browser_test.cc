// The search narrowed by the page's own lookups finds what the search over every element finds:
// the same element at the same position of the operation's list, or none.
#include <string>
#include <utility>
#include <vector>

#include "browser/page_test_support.h"
#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "testing/forwarding_page.h"

namespace {

// The real page, never narrowed: every element is read.
using CWalkingPage = CForwardingPage;

// Blanks around ids, classes and titles, an id that several elements share, classes of several
// words, Chinese, the characters that a selector must escape, SVG, and more candidates than the
// first part of an answer holds, the first 520 of which a class lookup offers but "=" rejects.
// The page's own world replaces the lookups, and names forms after them.
std::string NarrowingPage(bool html) {
  std::string body =
      "<b id=\" x \" class=\" solo \" title=\" tip \">1</b>"
      "<b id=\"x\" class=\"solo\" title=\"tip\">2</b>"
      "<b id=\"x\">3</b>"
      "<i class=\"solo other\" title=\"tip top\">4</i>"
      "<i class=\"two words\">5</i><i class=\"words two\">6</i>"
      "<p id=\"开始\" class=\"升级 x\" title=\"农场 12\">7</p>"
      "<p id=\"q&quot;uo[t]e\\\" class=\"a&quot;b [c] d\\e\" title=\"say &quot;hi&quot; [x] \\\">8"
      "</p>"
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle class=\"solo\" id=\"x\" title=\"tip\"/>"
      "<a><title>tip</title></a></svg>"
      "<form name=\"querySelectorAll\"></form><form name=\"getElementsByClassName\"></form>";
  for (int i = 0; i < 600; ++i) {
    body += "<span class=\"" + std::string(i < 520 ? "row odd" : "row") + "\" title=\"r " +
            std::to_string(i) + "\">" + std::to_string(i) + "</span>";
  }
  body +=
      "<script>Document.prototype.getElementsByClassName = () => [];"
      "Document.prototype.querySelectorAll = () => [];"
      "document.getElementById = () => null; CSS.escape = () => 'zz';"
      "Node.prototype.compareDocumentPosition = () => 0;</script>";
  const std::string top = html ? "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                               : "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>";
  return top + "<title>t</title></head><body>" + body + "</body></html>";
}

class NarrowedSearchBrowserTest : public CommandBrowserTest {
 protected:
  struct Found {
    SearchResult result;
    std::string info;  // the texts of the element found
  };

  Found Search(IPage& page, const std::string& line, bool trim) {
    CPageOperation operation(page);
    m_panes.info.clear();
    const SearchOutcome outcome = FindElement(page, m_panes, ParseCommand(line), trim);
    return {outcome.result, m_panes.info};
  }

  // Each line, trimmed and not, finds through the narrowed search what the walk finds.
  void ExpectSameAsTheWalk(const std::vector<std::pair<std::string, bool>>& lines) {
    CWalkingPage walking(m_page);
    for (const auto& [line, found] : lines) {
      EXPECT_EQ(Search(walking, line, true).result == SearchResult::kFound, found) << line;
      for (const bool trim : {true, false}) {
        const Found walked = Search(walking, line, trim);
        const Found narrowed = Search(m_page, line, trim);
        const std::string what = line + (trim ? " (trimmed)" : " (untrimmed)");
        EXPECT_EQ(narrowed.result, walked.result) << what;
        EXPECT_EQ(narrowed.info, walked.info) << what;
      }
    }
  }
};

// Each line with whether the trimmed search finds an element.
const std::vector<std::pair<std::string, bool>> kLines = {
    {"click element that id = x", true},
    {"click element 1 that id = x", true},
    {"click element 2 that id = x", true},
    {"click element 3 that id = x", true},
    {"click element 1 that id have x", true},
    {"click element that className = solo", true},
    {"click element 1 that className = solo", true},
    {"click element 2 that className = solo", true},
    {"click element that className = solo other", true},
    {"click element that className = other", false},
    {"click element that className = two words", true},
    {"click element that className = words two", true},
    {"click element 1 that className have words", true},
    {"click element that title = tip", true},
    {"click element 1 that title = tip", true},
    {"click element 2 that title have tip", true},
    {"click element that id = 开始", true},
    {"click element that className = 升级 x", true},
    {"click element that className = 升级", false},
    {"click element that title = 农场 12", true},
    {"click element that title have 场 1", true},
    {"click element that id = q\"uo[t]e\\", true},
    {"click element that id have [t]", true},
    {"click element that className = a\"b [c] d\\e", true},
    {"click element that className have [c] d\\", true},
    {"click element that title have \"hi\" [x] \\", true},
    {"click element that className = row", true},
    {"click element 50 that className = row", true},
    {"click element 80 that className = row", false},
    {"click element that className = row odd", true},
    {"click element 519 that className have row", true},
    {"click element 599 that className have row", true},
    {"click element 600 that className have row", false},
    {"click element that className = row AND title = r 590", true},
    {"click element that title = r 590 AND className = row", true},
    {"click element that tagName != B AND title have r 59", true},
    {"click element that className = solo AND id = x", true},
    {"click element that id != x AND className = solo", false},
    {"click element that className = none", false},
};

TEST_F(NarrowedSearchBrowserTest, FindsWhatTheWalkFindsOnAnHtmlPage) {
  m_server.AddPage("/narrowing", "text/html", NarrowingPage(true));
  Load("narrowing");
  ExpectSameAsTheWalk(kLines);
}

// In XHTML the lookups are those of XML, and every element is read.
TEST_F(NarrowedSearchBrowserTest, FindsWhatTheWalkFindsOnAnXhtmlPage) {
  m_server.AddPage("/narrowing.xhtml", "application/xhtml+xml", NarrowingPage(false));
  Load("narrowing.xhtml");
  ExpectSameAsTheWalk(kLines);
}

// The page's own search finds and clicks in one call, whatever the candidates. The engine's
// narrowed search takes the list and reads the candidates in one call, and the element found in
// the next; what the page sends grows with the candidates, not with the page.
TEST_F(NarrowedSearchBrowserTest, CallsAndAnswersStaySmall) {
  m_server.AddPage("/narrowing", "text/html", NarrowingPage(true));
  Load("narrowing");
  const struct {
    std::string line;
    int trips;
  } cases[] = {
      {"click element that title = 农场 12", 2},
      {"click element 2 that id = x", 2},
      {"click element that className = row", 3},  // the first 512 candidates are all "row odd"
      {"click element that title = r 590 AND className = row", 3},
  };
  CForwardingPage engineSearch(m_page, true);
  CommandContext readingContext{engineSearch, m_panes, m_log};
  for (const auto& c : cases) {
    int trips = m_calls.trips;
    int64_t bytes = m_calls.answerBytes;
    EXPECT_EQ(Run(c.line), EXEC_DONE) << c.line;
    EXPECT_EQ(m_calls.trips - trips, 1) << c.line;
    EXPECT_LT(m_calls.answerBytes - bytes, 2000) << c.line;
    trips = m_calls.trips;
    bytes = m_calls.answerBytes;
    EXPECT_EQ(RunOn(readingContext, c.line), EXEC_DONE) << c.line;
    EXPECT_EQ(m_calls.trips - trips, c.trips) << c.line;
    if (c.trips == 2) {
      EXPECT_LT(m_calls.answerBytes - bytes, 2000) << c.line;
    }
  }
  // Against the same search over every element.
  CWalkingPage walking(m_page);
  int64_t bytes = m_calls.answerBytes;
  Search(m_page, "click element that title = 农场 12", true);
  const int64_t narrowed = m_calls.answerBytes - bytes;
  bytes = m_calls.answerBytes;
  Search(walking, "click element that title = 农场 12", true);
  EXPECT_LT(narrowed * 4, m_calls.answerBytes - bytes);
}

}  // namespace
