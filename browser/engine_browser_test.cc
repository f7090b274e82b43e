// The interactive executor on the real bridge and real WebKit, against fixture pages.
#include <string>
#include <vector>

#include "browser/page_test_support.h"
#include "browser/view_input.h"
#include "testing/forwarding_page.h"

namespace {

using EngineBrowserTest = CommandBrowserTest;

TEST_F(EngineBrowserTest, ActionsReachThePageAndWrongKindsAreRefused) {
  Load("fixtures/engine_controls.html");
  const struct {
    std::string line;
    ExecResult code;
    std::string message;
    std::string shownTag;  // the element that the information pane then shows
  } cases[] = {
      {"click element that id = counter", EXEC_DONE, "Element clicked", "BUTTON"},
      {"click element that className = send-btn5 AND outerHTML have 开始升级", EXEC_DONE,
       "Element clicked", "DIV"},
      {"click element that className = zy icon", EXEC_DONE, "Element clicked", "circle"},
      {"select 2 element that id = list", EXEC_DONE, "Element selected", "SELECT"},
      {"set element = [  开始 升级  ] that id = field", EXEC_DONE, "Value seted", "INPUT"},
      {"select 1 element that id = field", EXEC_NOT_FOUND, "Not a Selector", "INPUT"},
      {"set element = changed that id = notes", EXEC_NOT_FOUND, "Not a Input elment", "TEXTAREA"},
      {"click element that id = report", EXEC_DONE, "Element clicked", "BUTTON"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), c.code) << c.line;
    EXPECT_EQ(Message(), c.message) << c.line;
    EXPECT_NE(m_panes.info.find("tagName[" + c.shownTag + "]\r\n"), std::string::npos)
        << c.line << "\n"
        << m_panes.info;
  }

  // What the page saw, as its own handlers and its report recorded it.
  EXPECT_EQ(Read("title element that id = counter"), "1");
  EXPECT_EQ(Read("title element that className = send-btn5"), "");
  EXPECT_EQ(Read("title element that className = send-btn5 AND innerText = 开始升级"), "right");
  EXPECT_EQ(Read("title element that id = svg-hit"), "yes");
  EXPECT_EQ(Read("title element that id = chosen"), "2");
  EXPECT_EQ(Read("title element that id = echo"), "  开始 升级  ");
}

// set and fill type as the user would, each on a field of its own kind, and select refuses a
// disabled option: what the field holds afterwards, what the page's handlers heard (a choice,
// as before, sends no event), and the field's refusals.
TEST_F(EngineBrowserTest, TypingAndChoosingGoAsTheUsersWould) {
  Load("fixtures/engine_fields.html");
  const struct {
    std::string line;
    std::string message;
    std::string field;  // the field's id
    std::string left;   // what the field holds afterwards (its value, or an editable's text)
    std::string heard;  // what the page's handlers heard
  } cases[] = {
      {"fill element = [第一行] that id = area", "Value seted", "area", "第一行",
       "area:input area:change "},
      {"set element = [b] that id = area", "Not a Input elment", "area", "第一行", ""},
      {"set element = [张三] that id = text", "Value seted", "text", "张三",
       "text:input text:change "},
      {"fill element = [李四] that id = text", "Value seted", "text", "李四",
       "text:input text:change "},
      {"fill element = [说明] that id = editable", "Value seted", "editable", "说明",
       "editable:input "},
      {"fill element = [x] that id = plain", "Not a text field", "plain", "plain", ""},
      {"set element = [abc] that id = number", "Value refused by the field", "number", "5", ""},
      {"set element = [12] that id = number", "Value seted", "number", "12",
       "number:input number:change "},
      {"set element = [notadate] that id = date", "Value refused by the field", "date", "", ""},
      {"set element = [2024-02-29] that id = date", "Value seted", "date", "2024-02-29",
       "date:input date:change "},
      {"set element = [other] that id = readonly", "Field is read-only", "readonly", "fixed", ""},
      {"fill element = [x] that id = disabled", "Field is disabled", "disabled", "", ""},
      {"set element = [甲乙丙丁] that id = short", "Value refused by the field", "short", "甲乙丙",
       "short:input short:change "},
      {"select 1 element that id = list", "Option is disabled", "list", "a", ""},
      {"select 2 element that id = list", "Element selected", "list", "c", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EvaluateInPage(m_explorer.View(), "document.getElementById('heard').title = ''");
    Run(c.line);
    EXPECT_EQ(Message(), c.message);
    const std::string field = "document.getElementById('" + c.field + "')";
    EXPECT_EQ(EvaluateInPage(m_explorer.View(), field + ".value ?? " + field + ".innerText"),
              c.left);
    EXPECT_EQ(EvaluateInPage(m_explorer.View(), "document.getElementById('heard').title"), c.heard);
  }
}

// press gives the element the focus and presses a real key there: the page hears it as the
// user's, and does what the key does (Tab moves the focus on, Enter submits the form).
TEST_F(EngineBrowserTest, PressedKeysDoWhatTheUsersKeysDo) {
  Load("fixtures/engine_fields.html");
  const auto focused = [&] {
    return EvaluateInPage(m_explorer.View(), "document.activeElement.id");
  };

  EXPECT_EQ(Run("press Tab element that id = text"), EXEC_DONE);
  EXPECT_EQ(Message(), "Key pressed");
  EXPECT_TRUE(PollUntil([&] { return focused() == "number"; })) << focused();
  EXPECT_EQ(EvaluateInPage(m_explorer.View(), "document.getElementById('heard').title"),
            "text:keydown=Tab ");

  const struct {
    std::string line;
    std::string message;
  } refused[] = {
      {"press Enter element that id = plain", "Element cannot take the focus"},
      {"press Enter element that id = disabled", "Field is disabled"},
      {"press F5 element that id = text",
       "Unknown key: F5; the keys are Enter, Tab, Escape, Space, Backspace, Left, Right, Up, "
       "Down, Home, End, PageUp, PageDown"},
  };
  for (const auto& c : refused) {
    Run(c.line);
    EXPECT_EQ(Message(), c.message) << c.line;
  }
  EXPECT_EQ(focused(), "number");

  ASSERT_EQ(Run("set element = [张三] that id = text"), EXEC_DONE);
  const int loads = m_loadsFinished;
  EXPECT_EQ(Run("press Enter element that id = text"), EXEC_DONE);
  EXPECT_EQ(Message(), "Key pressed");
  ASSERT_TRUE(WaitFor([&] { return m_loadsFinished > loads; }));
  EXPECT_NE(Uri().find("hello.html?name=%E5%BC%A0%E4%B8%89"), std::string::npos) << Uri();
}

// hover moves the view's pointer to the middle of the element's visible part, as the user's:
// the page's :hover style and its mouseenter and mouseover handlers act, on an element scrolled
// into view first when none of it showed; an element that shows nothing is said to be so.
TEST_F(EngineBrowserTest, HoverMovesTheUsersPointerOverTheElement) {
  Load("fixtures/engine_hover.html");
  const auto page = [&](const std::string& script) {
    return EvaluateInPage(m_explorer.View(), script);
  };
  ASSERT_EQ(Run("hover element that id = menu"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element hovered");
  EXPECT_EQ(page("getComputedStyle(document.getElementById('menu')).backgroundColor"),
            "rgb(0, 128, 0)");
  EXPECT_EQ(Read("title element that id = menu"), "mouseover:true mouseenter:true ");

  EXPECT_EQ(page("String(scrollY)"), "0");
  ASSERT_EQ(Run("hover element that id = far"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element hovered");
  EXPECT_NE(page("String(scrollY)"), "0");
  EXPECT_EQ(Read("title element that id = far"), "mouseover:true mouseenter:true ");
  EXPECT_EQ(page("getComputedStyle(document.getElementById('menu')).backgroundColor"),
            "rgb(200, 200, 200)");

  const std::string scrolled = page("String(scrollY)");
  EXPECT_EQ(Run("hover element that id = hidden"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element not shown: no part of it is in view");
  EXPECT_EQ(page("String(scrollY)"), scrolled);
}

// value is a field's current value: what was typed into an input or a text area, the chosen
// option's value of a list; empty for any other element. It can be read and tested.
TEST_F(EngineBrowserTest, ValueIsAFieldsCurrentValue) {
  Load("fixtures/engine_fields.html");
  ASSERT_EQ(Run("set element = [张三] that id = text"), EXEC_DONE);
  ASSERT_EQ(Run("fill element = [two words] that id = area"), EXEC_DONE);
  ASSERT_EQ(Run("select 2 element that id = list"), EXEC_DONE);
  const std::pair<std::string, std::string> reads[] = {
      {"value element that id = text", "张三"},      {"value element that id = area", "two words"},
      {"value element that id = list", "c"},         {"value element that id = number", "5"},
      {"value element that id = readonly", "fixed"}, {"value element that id = plain", ""},
      {"value element that id = send", ""},
  };
  for (const auto& [line, value] : reads) EXPECT_EQ(Read(line), value) << line;
  EXPECT_EQ(Read("id element that value = two words"), "area");
  EXPECT_EQ(Read("id element that tagName = INPUT AND value have 三"), "text");
  EXPECT_EQ(Run("click element that value = nothing typed"), EXEC_NOT_FOUND);
  // The information pane shows it with the other properties.
  ASSERT_EQ(Run("click element that id = list"), EXEC_DONE);
  EXPECT_TRUE(m_panes.info.ends_with("\r\nvalue[c]\r\n")) << m_panes.info;
}

TEST_F(EngineBrowserTest, PropertyReadsGoUntrimmedIntoTheResultAndThePane) {
  Load("fixtures/engine_controls.html");
  // The search trims the page's text; the read does not.
  EXPECT_EQ(Read("innerText element that innerText = 势力任务"), "  势力任务  ");
  EXPECT_EQ(m_panes.info, "  势力任务  ");
  EXPECT_EQ(Message(), "");

  EXPECT_EQ(Read("outerHTML element that id = padded"),
            "<span id=\"padded\" style=\"white-space: pre\">  势力任务  </span>");
  EXPECT_EQ(m_panes.info, m_result);
  EXPECT_EQ(Read("className element that tagName = circle"), "zy icon");
  EXPECT_EQ(Read("title element that tagName = circle"), "");
}

// The values travel as values: each comes back from the page exactly, is matched literally, and
// no script runs, neither in the page's world (its counter) nor in any other (a dialog).
TEST_F(EngineBrowserTest, ValuesThatLookLikeScriptAreTextOnly) {
  int dialogs = 0;
  g_signal_connect(m_explorer.View(), "script-dialog",
                   G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog*, gpointer count) -> gboolean {
                     ++*static_cast<int*>(count);
                     return TRUE;
                   }),
                   &dialogs);
  Load("fixtures/engine_controls.html");
  const std::string values[] = {
      "\"'\\\"\\\\'\\",        "</script><script>alert(1)</script>",
      "${alert(1)}${x}`${x}`", "');alert(1);//",
      "\");alert(1);//",       "`);alert(1);//",
      "\\u0027);alert(1);//",  "<img src=\"/none\" onerror=\"alert(1)\">",
  };
  for (const std::string& value : values) {
    ASSERT_EQ(Run("set element = [" + value + "] that id = field"), EXEC_DONE) << value;
    ASSERT_EQ(Run("click element that id = report"), EXEC_DONE) << value;
    EXPECT_EQ(Read("title element that id = echo"), value);
    EXPECT_EQ(Read("id element that title = " + value), "echo") << value;
  }
  EXPECT_EQ(Read("title element that id = injected"), "0");
  EXPECT_EQ(dialogs, 0);
  g_signal_handlers_disconnect_by_data(m_explorer.View(), &dialogs);
}

TEST_F(EngineBrowserTest, APageStillLoadingIsBusy) {
  m_server.AddPage("/engine-late.png", "image/png", "", 1500);
  m_server.AddPage(
      "/engine-loading", "text/html",
      "<!DOCTYPE html><button id=\"ready\">ready</button><img src=\"/engine-late.png\">");
  const int loadsBefore = m_loadsFinished;
  m_explorer.Navigate(m_server.BaseUrl() + "engine-loading");
  // The button is in the document while its image still loads.
  ASSERT_TRUE(WaitFor([&] { return !m_server.RequestCookies("/engine-late.png").empty(); }));

  m_panes.info = "kept";
  m_result = "old";
  EXPECT_EQ(Run("id element that id = ready"), EXEC_BUSY);
  EXPECT_EQ(Message(), "Explorer is busy");
  EXPECT_EQ(m_result, "");
  EXPECT_EQ(m_panes.info, "kept");

  ASSERT_TRUE(WaitFor([&] { return m_loadsFinished > loadsBefore; }));
  EXPECT_EQ(Read("id element that id = ready"), "ready");
}

// A condition with a typo, or more conditions than are read, asks the page nothing: no click
// reaches it, not even on the document's first element.
// A condition on a text longer than a read brings (1 MiB) is decided on the whole text in the
// page: a SECRET past the cut fails `no` and meets `have`, and the engine's re-test of the cut
// text that comes back neither overturns that nor takes what the cut shows false. The older path
// (a value that is not UTF-8 cannot travel as data) passes over an element whose cut text leaves
// its condition open, and takes one whose cut text decides it.
TEST_F(EngineBrowserTest, AConditionOnATextPastTheCutIsDecidedOnTheWholeText) {
  Load("fixtures/engine_controls.html");
  EvaluateInPage(m_explorer.View(),
                 "const big = document.createElement('div'); big.id = 'big';"
                 "big.textContent = 'a'.repeat(1 << 20) + 'SECRET'; document.body.append(big);"
                 "window.clicks = 0; big.addEventListener('click', () => ++window.clicks); ''");
  const std::string notUtf8 = " AND tagName != \xFF";
  const struct {
    std::string conditions;
    ExecResult code;
  } cases[] = {
      {"innerText no SECRET", EXEC_NOT_FOUND},
      {"innerText have SECRET", EXEC_DONE},
      {"innerText != " + std::string(1 << 20, 'a'), EXEC_DONE},
      {"innerText = " + std::string(1 << 20, 'a'), EXEC_NOT_FOUND},
      {"innerText have SECRET" + notUtf8, EXEC_NOT_FOUND},
      {"innerText have aaa" + notUtf8, EXEC_DONE},
  };
  for (const auto& c : cases) {
    const std::string line = "click element that id = big AND " + c.conditions;
    SCOPED_TRACE(line.substr(0, 60));
    EXPECT_EQ(Run(line), c.code);  // the pane shows a line of 1 MiB cut: only the code is read
  }
  EXPECT_EQ(EvaluateInPage(m_explorer.View(), "String(window.clicks)"), "3");
}

TEST_F(EngineBrowserTest, ACommandThatCannotBeReadClicksNothing) {
  Load("fixtures/engine_controls.html");
  EvaluateInPage(m_explorer.View(),
                 "window.clicks = 0; addEventListener('click', () => ++window.clicks, true)");
  std::string tooMany = "click element that id = counter";
  for (int i = 0; i < kMaxConditions; ++i) tooMany += " AND tagName = BUTTON";
  for (const std::string& line : std::vector<std::string>{
           "click element that id ~ counter", "click element that id=counter",
           "click element that id  = counter", "select 1 element that id == list", tooMany}) {
    EXPECT_EQ(Run(line), EXEC_NOT_FOUND) << line;
    EXPECT_TRUE(Message().starts_with(line == tooMany ? "Too many conditions" : "Bad condition: "))
        << line;
  }
  EXPECT_EQ(EvaluateInPage(m_explorer.View(), "String(window.clicks)"), "0");
  EXPECT_EQ(Read("title element that id = counter"), "0");
}

// A number that names no option leaves the list as it was.
TEST_F(EngineBrowserTest, SelectOfAMissingOptionLeavesTheList) {
  Load("fixtures/engine_controls.html");
  EXPECT_EQ(Run("select 1 element that id = list"), EXEC_DONE);
  EXPECT_EQ(Run("select 3 element that id = list"), EXEC_DONE);
  EXPECT_EQ(Message(), "No such option");
  EXPECT_EQ(Run("click element that id = report"), EXEC_DONE);
  EXPECT_EQ(Read("title element that id = chosen"), "1");
}

// Choosing the option already chosen is done with the message of a real choice and leaves the
// list untouched: a write of the same selectedIndex would drop the other chosen option of this
// multiple list. Neither choice sends the page a change or input event.
TEST_F(EngineBrowserTest, SelectOfTheOptionAlreadyChosenChangesNothing) {
  Load("fixtures/engine_select.html");
  const struct {
    std::string line;
    std::string chosen;  // each option's selected, in order
  } cases[] = {
      {"select 0 element that id = picks", "101"},
      {"select 1 element that id = picks", "010"},
      {"select 1 element that id = picks", "010"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), EXEC_DONE) << c.line;
    EXPECT_EQ(Message(), "Element selected") << c.line;
    EXPECT_EQ(Run("click element that id = report"), EXEC_DONE);
    EXPECT_EQ(Read("title element that id = chosen"), c.chosen) << c.line;
    EXPECT_EQ(Read("title element that id = events"), "0") << c.line;
  }
}

// The stall button keeps the page's script running for 2 s, longer than the bridge waits: its
// click was sent, and the next command finds the page busy.
TEST_F(EngineBrowserTest, APageThatDoesNotYieldIsBusyUntilItIsFreeAgain) {
  Load("fixtures/engine_controls.html");
  m_page.SetTimeoutMs(500);
  EXPECT_EQ(Run("click element that id = stall"), EXEC_DONE);
  EXPECT_EQ(Message(), "Action sent; the page did not answer in time");
  EXPECT_EQ(Run("title element that id = counter"), EXEC_BUSY);
  EXPECT_EQ(Message(), "Explorer is busy");

  EXPECT_EQ(RunUntilNotBusy("click element that id = counter"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
  EXPECT_EQ(Read("title element that id = counter"), "1");
}

// A page that is merely slow to answer an action (the stall button's 2 s) gets the time a call
// that acts may take, longer than any other call: the click ends with its own outcome.
TEST_F(EngineBrowserTest, AnActionOutlastingTheCallTimeOutEndsWithItsOwnOutcome) {
  Load("fixtures/engine_controls.html");
  m_page.SetTimeoutMs(500);
  m_page.SetActionTimeoutMs(kBrowserTestTimeoutMs);
  EXPECT_EQ(Run("click element that id = stall"), EXEC_DONE);
  EXPECT_EQ(Message(), "Element clicked");
}

// A page of filler elements and three targets; each command's conditions all hold for the
// targets, so every condition is read.
std::string PageWithFiller(int fillers) {
  std::string body = "<!DOCTYPE html><html><head></head><body>";
  for (int i = 0; i < fillers; ++i) body += "<i class=\"filler\">x</i>";
  for (int i = 0; i < 3; ++i) body += "<a class=\"target\" title=\"t\">go</a>";
  return body + "</body></html>";
}

TEST_F(EngineBrowserTest, RoundTripsGrowWithTheConditionsNotWithTheElements) {
  const struct {
    std::string line;
    int conditions;
  } commands[] = {
      {"click element that className = target", 1},
      {"click element 2 that className = target AND title = t", 2},
      {"innerText element that tagName = A AND className = target AND innerText = go", 3},
  };
  for (const int fillers : {10, 5000}) {
    const std::string path = "/engine-filler-" + std::to_string(fillers);
    m_server.AddPage(path, "text/html", PageWithFiller(fillers));
    Load(path.substr(1));
    for (const auto& command : commands) {
      const int before = m_calls.trips;
      ASSERT_EQ(Run(command.line), EXEC_DONE) << command.line;
      // Beyond one per condition: the element's properties (an action goes with them), and
      // the rest of a large page's elements when the first part holds no match.
      EXPECT_LE(m_calls.trips - before, command.conditions + 2)
          << fillers << " fillers: " << command.line;
    }
  }
}

// A command with one condition stops after the first part of a large page when its element is
// there; an element further on, or the ordinal-th one across both parts, is found as well. The
// page's own search finds each in one call; the engine's (values that cannot travel as data)
// reads the page in the calls counted.
TEST_F(EngineBrowserTest, OneConditionReadsALargePageOnlyAsFarAsItNeeds) {
  std::string body = "<!DOCTYPE html><html><head></head><body>";
  for (int i = 0; i < 5000; ++i) {
    body += i == 5 || i == 4000 ? "<b class=\"edge\" id=\"e" + std::to_string(i) + "\">x</b>"
                                : "<i>x</i>";
  }
  m_server.AddPage("/engine-edges", "text/html", body + "</body></html>");
  Load("engine-edges");
  const struct {
    std::string line;
    std::string id;
    int trips;
  } cases[] = {
      {"id element that tagName = B", "e5", 2},
      {"id element 1 that tagName = B", "e4000", 3},
      {"id element that tagName = B AND id = e4000", "e4000", 3},
  };
  CForwardingPage engineSearch(m_page);
  CommandContext readingContext{engineSearch, m_panes, m_log};
  for (const auto& c : cases) {
    int before = m_calls.trips;
    EXPECT_EQ(Read(c.line), c.id) << c.line;
    EXPECT_EQ(m_calls.trips - before, 1) << c.line;
    before = m_calls.trips;
    EXPECT_EQ(RunOn(readingContext, c.line), EXEC_DONE) << c.line;
    EXPECT_EQ(m_result, c.id) << c.line;
    EXPECT_EQ(m_calls.trips - before, c.trips) << c.line;
  }
  EXPECT_EQ(Run("click element 2 that tagName = B"), EXEC_NOT_FOUND);
  EXPECT_EQ(RunOn(readingContext, "click element 2 that tagName = B"), EXEC_NOT_FOUND);
}

}  // namespace
