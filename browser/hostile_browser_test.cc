// Pages that make the bridge's life hard, through the interactive executor on real WebKit. Each
// case ends with an ordinary command that must work.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browser/page_test_support.h"
#include "engine/find_element.h"
#include "engine/inspect_element.h"
#include "testing/forwarding_page.h"

namespace {

using HostileBrowserTest = CommandBrowserTest;

TEST_F(HostileBrowserTest, APageOfAHundredThousandElements) {
  std::string body = "<!DOCTYPE html><html><head></head><body>";
  for (int i = 0; i < 100000; ++i) body += "<div class=\"item\">" + std::to_string(i) + "</div>";
  m_server.AddPage("/hostile-many", "text/html",
                   body + "<button id=\"last\" class=\"item\" onclick=\"this.title = 'hit'\">last" +
                       "</button></body></html>");
  Load("hostile-many");

  EXPECT_EQ(Run("click element that className = item AND id = last"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
  EXPECT_EQ(Run("click element that className = item AND innerText = 100000"), EXEC_NOT_FOUND);
  EXPECT_EQ(Read("innerText element 99999 that className = item"), "99999");
  EXPECT_EQ(Read("title element that id = last"), "hit");
}

// The text is hidden so that the page is not busy laying it out; the time-out is raised because
// this is about size, not speed. A read brings the first megabyte of the markup, a pane shows
// the first 4,096 characters.
TEST_F(HostileBrowserTest, AnElementOfTwentyMegabytes) {
  const std::string inner =
      "开始升级<div hidden=\"\">" + std::string(20 * 1024 * 1024, 'x') + "</div>";
  const std::string big = "<div id=\"big\" class=\"big\">" + inner + "</div>";
  m_server.AddPage("/hostile-big", "text/html",
                   "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + big +
                       "<button id=\"after\" onclick=\"this.title = 'hit'\">after</button>" +
                       "</body></html>");
  Load("hostile-big");
  m_page.SetTimeoutMs(kBrowserTestTimeoutMs);

  EXPECT_EQ(Run("click element that className = big AND outerHTML have 开始升级"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
  // Only the rendered text counts as the element's inner text (the hidden block ends a line).
  EXPECT_TRUE(m_panes.info ==
              FormatElementInfo({"big", "big", "", "DIV", "开始升级\n", "开始升级\n", inner, big}))
      << m_panes.info.size() << " bytes";
  EXPECT_EQ(Run("outerHTML element that id = big"), EXEC_DONE);
  EXPECT_TRUE(m_result == big.substr(0, 1024 * 1024)) << m_result.size() << " bytes";
  EXPECT_TRUE(m_panes.info == PaneText(big));

  m_page.SetTimeoutMs(CPageBridge::kDefaultTimeoutMs);
  EXPECT_EQ(Run("click element that id = after"), EXEC_DONE);
  EXPECT_EQ(Read("title element that id = after"), "hit");
}

// The page replaces in its own world what the bridge's script uses; the bridge runs in a world of
// its own.
TEST_F(HostileBrowserTest, APageThatReplacesTheGlobalsOfItsWorld) {
  Load("fixtures/hostile_globals.html");
  EXPECT_EQ(Run("click element that id = real"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
  EXPECT_EQ(Read("title element that id = real"), "clicked");
  EXPECT_EQ(Read("title element that tagName = BODY"), "");  // the page's click() was not used

  ASSERT_TRUE(InspectElementAt(m_page, m_page, m_panes, 10, 10));
  EXPECT_EQ(m_panes.info.rfind("id[real]\r\n", 0), 0u) << m_panes.info;
}

// The real page, changed by its own script between the two parts of a command's search, or
// before the call that reads the element found and acts on it.
class CChangingPage : public CForwardingPage {
 public:
  enum class When { kBeforeRest, kBeforeAct };
  CChangingPage(CPageBridge& page, When when, std::function<void()> change, bool narrows = false)
      : CForwardingPage(page, narrows), m_when(when), m_change(std::move(change)) {}

  PageStatus ReadRest(const std::string& name, int from, std::vector<std::string>* texts) override {
    if (m_when == When::kBeforeRest) m_change();
    return CForwardingPage::ReadRest(name, from, texts);
  }
  PageStatus ReadAllThenAct(int position, const PageAction& action, ElementProperties* properties,
                            ActionStatus* outcome) override {
    if (m_when == When::kBeforeAct) m_change();
    return CForwardingPage::ReadAllThenAct(position, action, properties, outcome);
  }

 private:
  When m_when;
  std::function<void()> m_change;
};

TEST_F(HostileBrowserTest, ElementsRemovedAndAddedBetweenTheSearchAndTheClick) {
  Load("fixtures/hostile_mutation.html");
  CChangingPage changing(m_page, CChangingPage::When::kBeforeAct,
                         [&] { EvaluateInPage(m_explorer.View(), "mutate()"); });
  CommandContext context{changing, m_panes, m_log};
  // The element found is clicked, out of the document and with every position moved.
  EXPECT_EQ(RunOn(context, "click element that id = target"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
  EXPECT_EQ(Read("title element that id = status"), "target clicked after its removal");

  // The next command searches the document as it is now.
  EXPECT_EQ(Run("click element that id = target"), EXEC_NOT_FOUND);
  EXPECT_EQ(Message(), "Element not found");
  EXPECT_EQ(Run("click element 2 that id = added"), EXEC_DONE);
  EXPECT_EQ(Read("title element that id = status"), "added clicked");
}

// A page that changes between the first part of a search and the rest: the rest is read from
// the document as it is then, after the elements already taken.
TEST_F(HostileBrowserTest, APageThatChangesBetweenThePartsOfASearch) {
  std::string body = "<!DOCTYPE html><html><head></head><body>";
  for (int i = 0; i < 1000; ++i) body += i == 800 ? "<b id=\"late\">late</b>" : "<i>x</i>";
  body +=
      "<script>document.getElementById('late').onclick = e => e.target.title = 'clicked';"
      "</script></body></html>";
  m_server.AddPage("/hostile-parts", "text/html", body);
  const struct {
    const char* change;
    ExecResult code;
  } cases[] = {
      {"document.body.prepend(document.createElement('u'))", EXEC_DONE},  // before those taken
      {"document.body.append(document.createElement('u'))", EXEC_DONE},   // after them
      {"document.getElementById('late').remove()", EXEC_NOT_FOUND},
  };
  for (const auto& c : cases) {
    Load("hostile-parts");
    CChangingPage changing(m_page, CChangingPage::When::kBeforeRest,
                           [&] { EvaluateInPage(m_explorer.View(), c.change); });
    CommandContext context{changing, m_panes, m_log};
    EXPECT_EQ(RunOn(context, "click element that id = late"), c.code) << c.change;
    if (c.code == EXEC_DONE) {
      EXPECT_EQ(m_panes.info.rfind("id[late]\r\n", 0), 0u) << m_panes.info;
      EXPECT_EQ(Read("title element that id = late"), "clicked") << c.change;
    }
  }
}

// The same for a search that the page's class lookup narrows: its list holds the candidates of
// the document as the search began, and the rest of them is read as they are then.
TEST_F(HostileBrowserTest, APageThatChangesBetweenThePartsOfANarrowedSearch) {
  std::string body = "<!DOCTYPE html><html><head></head><body>";
  for (int i = 0; i < 600; ++i) {
    body += "<span class=\"" + std::string(i < 520 ? "row odd" : "row") + "\" title=\"r " +
            std::to_string(i) + "\">" + std::to_string(i) + "</span>";
  }
  body += "<script>const rows = [...document.querySelectorAll('span')];</script></body></html>";
  m_server.AddPage("/hostile-narrowed-parts", "text/html", body);
  const struct {
    const char* change;
    const char* found;  // the title of the element clicked; empty: none
  } cases[] = {
      {"document.body.prepend(Object.assign(document.createElement('i'), {className: 'row'}))",
       "r 520"},  // a new candidate
      {"rows[511].className = ''", "r 520"},
      {"rows.slice(0, 512).forEach(row => row.remove())", "r 520"},
      {"rows[520].remove()", "r 520"},  // clicked out of the document, as the search found it
      {"rows.slice(520).forEach(row => row.className = 'row odd')", ""},
  };
  for (const auto& c : cases) {
    Load("hostile-narrowed-parts");
    CChangingPage changing(
        m_page, CChangingPage::When::kBeforeRest,
        [&] { EvaluateInPage(m_explorer.View(), c.change); }, /*narrows=*/true);
    CommandContext context{changing, m_panes, m_log};
    m_panes.info.clear();
    const ExecResult code = RunOn(context, "click element that className = row");
    EXPECT_EQ(code, *c.found != '\0' ? EXEC_DONE : EXEC_NOT_FOUND) << c.change;
    if (*c.found != '\0') {
      EXPECT_NE(m_panes.info.find(std::string("title[") + c.found + "]"), std::string::npos)
          << c.change << "\n"
          << m_panes.info;
    } else {
      EXPECT_EQ(m_panes.info, "") << c.change;
    }
  }
}

// The element found changes before the call that acts on it: the page acts only while the texts
// that the search tested are still the element's.
TEST_F(HostileBrowserTest, AnElementThatChangesBeforeTheClick) {
  m_server.AddPage("/hostile-change", "text/html; charset=utf-8",
                   "<!DOCTYPE html><body><button id=\"up\" class=\"send-btn5\" title=\"0\" "
                   "onclick=\"this.title = Number(this.title) + 1\">开始升级</button></body>");
  const struct {
    const char* change;
    ExecResult code;
  } cases[] = {
      {"up.className = 'send-btn5 done'", EXEC_NOT_FOUND},
      {"up.textContent = '升级中'", EXEC_NOT_FOUND},
      // Still meets the conditions, but its texts are not those that the search tested.
      {"up.textContent = '开始升级!'", EXEC_NOT_FOUND},
      {"document.title = 'changed'", EXEC_DONE},
  };
  const std::string line = "click element that className = send-btn5 AND outerHTML have 开始升级";
  for (const auto& c : cases) {
    Load("hostile-change");
    CChangingPage changing(m_page, CChangingPage::When::kBeforeAct,
                           [&] { EvaluateInPage(m_explorer.View(), c.change); });
    CommandContext context{changing, m_panes, m_log};
    m_panes.info = "before";
    EXPECT_EQ(RunOn(context, line), c.code) << c.change;
    const bool clicked = c.code == EXEC_DONE;
    EXPECT_EQ(Message(), clicked ? "Element clicked" : "Element not found") << c.change;
    if (!clicked) {
      EXPECT_EQ(m_panes.info, "before") << c.change;
    }
    EXPECT_EQ(EvaluateInPage(m_explorer.View(), "up.title"), clicked ? "1" : "0") << c.change;
  }
}

// The next page is answered late, so the view is still loading it when the next command runs.
TEST_F(HostileBrowserTest, AClickThatStartsANavigation) {
  m_server.AddPage("/hostile-next", "text/html; charset=utf-8",
                   "<!DOCTYPE html><title>Next</title><p id=\"end\">next</p>", 500);
  const struct {
    const char* id;
    bool navigates;
    const char* title;  // of the page that the next command finds
  } cases[] = {
      {"link", true, "Next"},
      {"submit", true, "Next"},
      {"script", true, "Next"},
      {"window", true, "Next"},  // a new window loads into the view
      {"anchor", false, "Hostile navigate"},
  };
  const std::string next = "innerText element that tagName = TITLE";
  for (const auto& c : cases) {
    Load("fixtures/hostile_navigate.html");
    EXPECT_EQ(Run(std::string("click element that id = ") + c.id), EXEC_DONE) << c.id;
    EXPECT_EQ(Message(), "Element clicked") << c.id;
    if (c.navigates) {
      EXPECT_EQ(Run(next), EXEC_BUSY) << c.id;
      EXPECT_EQ(Message(), "Explorer is busy") << c.id;
    }
    EXPECT_EQ(RunUntilNotBusy(next), EXEC_DONE) << c.id;
    EXPECT_EQ(m_result, c.title) << c.id;
  }
}

// Until the view has loaded its page again, every command finds it busy; none finds nothing.
// A click whose handler never returns: sent, then busy, and a new address replaces the hung page.
TEST_F(HostileBrowserTest, APageThatRunsForeverAfterAClick) {
  Load("fixtures/hostile_forever.html");
  m_page.SetTimeoutMs(500);
  EXPECT_EQ(Run("click element that id = forever"), EXEC_DONE);
  EXPECT_EQ(Message(), "Action sent; the page did not answer in time");
  EXPECT_EQ(Run("click element that id = forever"), EXEC_BUSY);
  m_page.SetTimeoutMs(CPageBridge::kDefaultTimeoutMs);

  Load("fixtures/hostile_crash.html");
  EXPECT_EQ(RunUntilNotBusy("click element that id = counter"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
}

TEST_F(HostileBrowserTest, AWebProcessThatEnds) {
  Load("fixtures/hostile_crash.html?visit=1");
  const std::string address = Uri();
  webkit_web_view_terminate_web_process(m_explorer.View());
  EXPECT_EQ(Run("click element that id = counter"), EXEC_BUSY);
  EXPECT_EQ(Message(), "Explorer is busy");
  EXPECT_EQ(RunUntilNotBusy("click element that id = counter"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
  EXPECT_EQ(Uri(), address);
  EXPECT_EQ(Read("title element that id = counter"), "1");
  EXPECT_TRUE(gtk_widget_get_visible(m_window));
  EXPECT_EQ(gtk_widget_get_toplevel(GTK_WIDGET(m_explorer.View())), m_window);

  // It ends while a call waits for the page (the stall button keeps it running for 2 s).
  g_timeout_add(
      200,
      [](gpointer view) -> gboolean {
        webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view));
        return G_SOURCE_REMOVE;
      },
      m_explorer.View());
  EXPECT_EQ(Run("click element that id = stall"), EXEC_DONE);
  EXPECT_EQ(Message(), "Action sent; the page did not answer in time");
  EXPECT_EQ(RunUntilNotBusy("click element that id = counter"), EXEC_DONE);
  EXPECT_EQ(Read("title element that id = counter"), "1");
}

// A page whose web process ends during each of its reloads is not reloaded after the third; the
// view then stays without a page until a load starts a new process, which a command does.
TEST_F(HostileBrowserTest, AViewWhoseReloadsAreUsedUpComesBackWithTheNextCommand) {
  m_server.AddPage("/hostile-slow", "text/html; charset=utf-8",
                   "<!DOCTYPE html><button id=\"b\" onclick=\"this.title = 'hit'\">b</button>",
                   300);
  Load("hostile-slow");
  for (int end = 0; end < 4; ++end) {
    ASSERT_FALSE(m_explorer.WebProcessGone());
    webkit_web_view_terminate_web_process(m_explorer.View());
    WaitOnMainContext([] { return false; }, 100);  // the reload is on its way, not finished
  }
  EXPECT_TRUE(m_explorer.WebProcessGone());
  EXPECT_EQ(Run("click element that id = b"), EXEC_BUSY);
  WaitOnMainContext([] { return false; }, 1000);
  EXPECT_EQ(Run("click element that id = b"), EXEC_BUSY);  // no reload brings it back

  m_explorer.Reload();
  EXPECT_FALSE(m_explorer.WebProcessGone());
  EXPECT_EQ(RunUntilNotBusy("click element that id = b"), EXEC_DONE);
  EXPECT_EQ(Read("title element that id = b"), "hit");
}

}  // namespace
