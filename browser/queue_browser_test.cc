// The queue worked off by the real timer against the demo game in real WebKit.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "browser/glib_timer.h"
#include "browser/page_test_support.h"
#include "browser/webkit_cookie_store.h"
#include "engine/run_queued_command.h"
#include "tasks/queue_runner.h"
#include "tasks/task_table.h"
#include "testing/timers.h"

namespace {

class QueueBrowserTest : public CommandBrowserTest {
 protected:
  QueueBrowserTest() : m_timer([this] { m_queue->OnTimer(0); }) {
    m_queue = MakeRunner(m_timer);
    m_tasks.AddBuiltInTasks();
  }

  // A runner over the queued executor, whose ended lines go to m_ended.
  std::unique_ptr<CQueueRunner> MakeRunner(ITimer& timer) {
    return std::make_unique<CQueueRunner>(
        timer, m_clock, [this](const std::string& text) { m_log.WriteLog(text); },
        [this](std::string line) { return RunQueuedCommand(m_context, m_tasks, std::move(line)); },
        [this](const std::string& line) { return FindQueuedElement(m_context, line); },
        [this](LineOutcome outcome, const std::string&) { m_ended.push_back(outcome); });
  }

  // Logs in as the demo game's login form would, and opens the start page.
  void OpenGame() {
    CWebKitCookieStore cookies(m_explorer.CookieManager());
    cookies.SetCookie(m_server.BaseUrl(), "velmora_session=tester");
    Load("");
  }

  void RunQueue(const std::string& lines) {
    m_queue->Append(lines);
    m_timer.Set(300);
    ASSERT_TRUE(WaitFor([this] { return m_queue->Idle(); }));
  }

  CTaskTable m_tasks;
  std::vector<LineOutcome> m_ended;
  CGlibTimer m_timer;
  std::unique_ptr<CQueueRunner> m_queue;
};

TEST_F(QueueBrowserTest, RowZeroUpgradesItsFieldAndRecordsTheNewLevel) {
  OpenGame();
  int before = m_server.Level("field1");
  ASSERT_GT(before, 0);

  RunQueue(m_tasks.m_tasks[0].upgradeScript);
  // The last click starts the upgrade's page load; the server counts it when the request comes.
  EXPECT_TRUE(WaitFor([&] { return m_server.Level("field1") == before + 1; }));

  RunQueue(m_tasks.m_tasks[0].checkScript);
  EXPECT_EQ(m_tasks.m_tasks[0].levelText, std::to_string(before + 1));
  for (int row = 1; row < m_tasks.m_nTaskCount; ++row)
    EXPECT_EQ(m_tasks.m_tasks[row].levelText, "");

  // Every line was logged with its outcome; the view change made no line fail.
  std::string log = m_panes.log;
  EXPECT_EQ(log.find("Element not found"), std::string::npos) << log;
  EXPECT_NE(log.find("update level 0 that className = resources resources_1"), std::string::npos);
}

TEST_F(QueueBrowserTest, ALineIsRetriedWhileThePageLoadsAndRunsOnceAfter) {
  OpenGame();
  m_server.AddPage("/late.html", "text/html; charset=utf-8",
                   "<a class=\"late\" href=\"#\" onclick=\"this.title='hit'\">x</a>", 1500);
  m_explorer.Navigate(m_server.BaseUrl() + "late.html");
  RunQueue("click element that className = late\nupdate level 5 that className = late\n");
  EXPECT_EQ(m_tasks.m_tasks[5].levelText, "hit");
  std::string log = m_panes.log;
  EXPECT_NE(log.find("Explorer is busy"), std::string::npos) << log;
  // Newest first: exactly one "Ok" follows each of the two lines.
  size_t oks = 0;
  for (size_t at = log.find("\tOk"); at != std::string::npos; at = log.find("\tOk", at + 1)) ++oks;
  EXPECT_EQ(oks, 2u) << log;
}

// A page's alert, confirm or prompt would hold the page, and with it the queue, until someone
// answers. While the queue works they are answered and logged; otherwise the user sees them.
TEST_F(QueueBrowserTest, PageDialogsAreAnsweredWhileTheQueueWorks) {
  m_server.AddPage("/dialogs.html", "text/html; charset=utf-8",
                   "<button id=\"ask\" onclick=\"alert('Hello 1'); this.title = confirm('Sure?') "
                   "+ ' ' + prompt('Name?', 'x')\">ask</button>",
                   0);
  m_explorer.onScriptDialogAnswered = [this](const std::string& message) {
    m_log.WriteLog(message);
  };
  Load("dialogs.html");
  m_explorer.SetAnswerScriptDialogs(true);
  RunQueue("click element that id = ask\nclick element that id = ask\n");
  EXPECT_EQ(EvaluateInPage(m_explorer.View(), "document.getElementById('ask').title"),
            "false null");
  std::string log = m_panes.log;
  for (const char* answer :
       {"\tPage alert answered OK: Hello 1\r\n", "\tPage confirm answered Cancel: Sure?\r\n",
        "\tPage prompt answered Cancel: Name?\r\n"})
    EXPECT_NE(log.find(answer), std::string::npos) << answer << " in " << log;
  EXPECT_EQ(log.find("Explorer is busy"), std::string::npos) << log;

  // Outside the queue the dialog goes on to the view, which would show it to the user.
  m_explorer.SetAnswerScriptDialogs(false);
  std::string shown;
  auto show = +[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer shown) -> gboolean {
    *static_cast<std::string*>(shown) = webkit_script_dialog_get_message(dialog);
    return TRUE;
  };
  g_signal_connect(m_explorer.View(), "script-dialog", G_CALLBACK(show), &shown);
  m_panes.log.clear();
  EvaluateInPage(m_explorer.View(), "alert('typed'), 1");
  EXPECT_EQ(shown, "typed");
  EXPECT_EQ(m_panes.log, "");
  g_signal_handlers_disconnect_by_data(m_explorer.View(), &shown);
}

// A dialog's text cannot forge a log record or flood it: its controls are written as escapes and
// the page's text is cut to 4,096 characters.
TEST_F(QueueBrowserTest, ADialogTextIsOneRecordCutToItsLength) {
  m_server.AddPage("/forge.html", "text/html; charset=utf-8",
                   "<button id=\"ask\" onclick=\"alert('\\n23:59:59\\tforged\\x1b[31m' + "
                   "'\\u52bf'.repeat(5000))\">ask</button>",
                   0);
  std::ostringstream echo;
  m_log.EchoTo(&echo);
  m_explorer.onScriptDialogAnswered = [this](const std::string& message) {
    m_log.WriteLog(message);
  };
  Load("forge.html");
  m_explorer.SetAnswerScriptDialogs(true);
  RunQueue("click element that id = ask\n");
  std::string kept;
  for (int i = 0; i < 4096 - 21; ++i) kept += "势";
  const std::string record =
      "\tPage alert answered OK: \\n23:59:59\\tforged\\x1b[31m" + kept + "\n";
  EXPECT_NE(echo.str().find(record), std::string::npos) << echo.str().substr(0, 300);
  EXPECT_EQ(echo.str().find("\n23:59:59"), std::string::npos);
  m_log.EchoTo(nullptr);
}

// A click whose handler runs past the time-out: the click was sent, and the line is done. Run
// again once the page answers, it would upgrade twice.
TEST_F(QueueBrowserTest, AClickThatOutlastsTheTimeOutIsSentOnce) {
  m_server.AddPage("/slow.html", "text/html; charset=utf-8",
                   "<button id=\"slow\" title=\"0\" onclick=\"this.title = Number(this.title) + 1;"
                   " const end = Date.now() + 1500; while (Date.now() < end) {}\">slow</button>");
  Load("slow.html");
  m_page.SetTimeoutMs(500);
  RunQueue("click element that id = slow\n");
  m_page.SetTimeoutMs(CPageBridge::kDefaultTimeoutMs);
  const std::string log = m_panes.log;
  ExecResult read = EXEC_BUSY;
  ASSERT_TRUE(PollUntil([&] { return (read = Run("title element that id = slow")) != EXEC_BUSY; }));
  EXPECT_EQ(m_result, "1");
  EXPECT_NE(log.find("Action sent; the page did not answer in time"), std::string::npos) << log;
  EXPECT_EQ(m_ended, std::vector<LineOutcome>{LineOutcome::kDone});
}

// "wait until" holds the queue, without blocking the main loop, until the page's own script has
// added the element two seconds after the load; the line behind it then finds the element.
TEST_F(QueueBrowserTest, WaitUntilHoldsTheQueueUntilThePageAddsTheElement) {
  m_server.AddPage("/later.html", "text/html; charset=utf-8",
                   "<p>soon</p><script>setTimeout(() => {"
                   "  const a = document.createElement('a');"
                   "  a.id = 'later'; a.title = 'late 4'; document.body.append(a);"
                   "}, 2000);</script>",
                   0);
  Load("later.html");
  RunQueue("wait until that id = later\nupdate level 2 that id = later\n");

  EXPECT_EQ(m_ended, (std::vector<LineOutcome>{LineOutcome::kDone, LineOutcome::kDone}));
  EXPECT_EQ(m_tasks.m_tasks[2].levelText, "4");
  const std::string log = m_panes.log;
  EXPECT_EQ(log.find("Element not found"), std::string::npos) << log;
  // Logged once, not at every poll.
  EXPECT_EQ(log.find("wait until"), log.rfind("wait until")) << log;
}

long ResidentKilobytes() {
  std::string status = ReadWholeFile("/proc/self/status");
  size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

TEST_F(QueueBrowserTest, AThousandLinesRunToTheEndEachLoggedOnceInOrder) {
  OpenGame();
  Load("faction");
  CIdleTimer timer;
  std::unique_ptr<CQueueRunner> queue = MakeRunner(timer);
  CQueueRunner& runner = *queue;
  std::string expected;
  auto queueLines = [&](int count) {
    for (int i = 0; i < count; ++i) {
      std::string line = "select " + std::to_string(i % 4) + " element that id = troop";
      runner.Append(line + "\n");
      expected += line + "\nOk\n";
    }
    while (!runner.m_strQueue.empty()) runner.OnTimer(0);
  };
  queueLines(10);
  long early = ResidentKilobytes();
  queueLines(990);
  long late = ResidentKilobytes();

  std::string file;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Dir())) {
    file += ReadWholeFile(entry.path().string());
  }
  std::string messages;  // the file without its times
  for (size_t start = 0; start < file.size();) {
    size_t tab = file.find('\t', start), end = file.find('\n', start);
    messages += file.substr(tab + 1, end - tab);
    start = end + 1;
  }
  EXPECT_EQ(messages, expected);
  // The UI process keeps nothing of the finished lines.
  EXPECT_LT(late - early, 10 * 1024) << early << " kB after 10 lines, " << late << " after 1000";
}

}  // namespace
