// The command queue of the real window: the task list queues the scripts of a row against the
// demo game that velmora serves itself, and a script file given on the command line runs to its
// end, after which velmora closes on its own. What ran is read from the daily log file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/desktop_support.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

constexpr char kBusy[] = "Explorer is busy";

// The messages of the log lines with the attempts that found the page loading taken out: each
// "Explorer is busy" and the line logged before it. Those lines are kept in retried, in order.
struct SettledLog {
  std::vector<std::string> messages;
  std::vector<std::string> retried;
  bool wellFormed = true;
};

SettledLog Settle(const std::vector<std::string>& lines) {
  SettledLog log;
  for (const std::string& line : lines) {
    std::optional<LogLine> parsed = ParseLogLine(line);
    if (!parsed) {
      log.wellFormed = false;
      continue;
    }
    if (parsed->message == kBusy && !log.messages.empty()) {
      log.retried.push_back(log.messages.back());
      log.messages.pop_back();
    } else {
      log.messages.push_back(parsed->message);
    }
  }
  return log;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text = "log:\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void WriteFile(const fs::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

class QueueDesktopTest : public DesktopTest {};

// Row 0 of the task list is the demo game's field resources_1, chosen when the list opens. Its
// upgrade script raises the field by one level, its check script records the new level in the
// row, and Ctrl+C in the list copies the row with that level.
TEST_F(QueueDesktopTest, TaskListQueuesTheScriptsOfTheChosenRow) {
  // Logged in from an earlier run; with no start address velmora serves the demo game itself.
  WriteFile(app.CookieFile(), "velmora_session=tester");
  fs::permissions(app.CookieFile(), fs::perms::owner_read | fs::perms::owner_write);
  CVelmora velmora(app, {});
  ASSERT_TRUE(velmora.WaitForWindow());

  velmora.ClickMenuButton();
  ASSERT_TRUE(WaitUntil([&] { return velmora.VisibleWindowCount() > 1; }));
  velmora.Key("t");  // 任务列表(_T)...
  ASSERT_TRUE(velmora.FocusWindowTitled("任务列表"));

  const std::vector<std::string> upgrade = {
      "click element that className = zy",
      "Ok",
      "click element that className = resources resources_1",
      "Ok",
      "click element that className = send-btn5 AND outerHTML have 开始升级",
      "Ok",
  };
  velmora.Key("alt+u");  // 排队升级(_U)
  ASSERT_TRUE(WaitUntil([&] { return Settle(app.LogLines()).messages.size() >= upgrade.size(); }))
      << Joined(app.LogLines());
  EXPECT_EQ(Settle(app.LogLines()).messages, upgrade);

  std::vector<std::string> both = upgrade;
  for (const char* message : {"click element that className = zy", "Ok",
                              "update level 0 that className = resources resources_1", "Ok"})
    both.push_back(message);
  velmora.Key("alt+c");  // 排队检查(_C)
  ASSERT_TRUE(WaitUntil([&] { return Settle(app.LogLines()).messages.size() >= both.size(); }))
      << Joined(app.LogLines());
  const SettledLog log = Settle(app.LogLines());
  EXPECT_EQ(log.messages, both);
  EXPECT_TRUE(log.wellFormed);

  // The field starts at level 2.
  EXPECT_EQ(velmora.CopyWithKeys({"ctrl+c"}), "0\t0\tresources resources_1\t3");
  EXPECT_TRUE(velmora.Running());
}

// A script given with --exit-when-done runs line by line once the start page has loaded: a line
// that finds the page loading is logged again after each "Explorer is busy" until it runs, a
// "wait" holds the next line back for a second, and when the queue is empty velmora closes the
// way Esc does, saving the cookie of the start address.
TEST_F(QueueDesktopTest, ScriptRunsToItsEndAndVelmoraClosesSavingTheCookie) {
  const std::vector<std::string> script = {
      "click element that id = to-slow",
      "click element that id = slow",  // on the slow page
      "wait",
      "click element that id = slow",
      "wait",
  };
  std::string text;
  for (const std::string& line : script) text += line + "\n";
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, text);

  CVelmora velmora(app, {"--start-url", server.FixtureUrl("desktop_script.html"), "--script",
                         file.string(), "--exit-when-done"});
  EXPECT_EQ(velmora.WaitForExit(), 0);

  const std::vector<std::string> lines = app.LogLines();
  const SettledLog log = Settle(lines);
  EXPECT_TRUE(log.wellFormed);
  const std::vector<std::string> expected = {script[0], "Ok",      script[1], "Ok",
                                             "wait",    script[3], "Ok",      "wait"};
  EXPECT_EQ(log.messages, expected);
  EXPECT_FALSE(log.retried.empty()) << "the slow page never kept a line waiting";
  for (const std::string& retried : log.retried) EXPECT_EQ(retried, script[1]);

  // Whole seconds: a pause of at least one second moves the stamp on by one at least.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    std::optional<LogLine> wait = ParseLogLine(lines[i]);
    std::optional<LogLine> next = ParseLogLine(lines[i + 1]);
    if (!wait || wait->message != "wait" || !next) continue;
    const int gap = (next->seconds - wait->seconds + 86400) % 86400;
    EXPECT_GE(gap, 1) << lines[i] << " / " << lines[i + 1];
  }

  EXPECT_EQ(ReadFile(app.CookieFile()), "desktop_script=saved");
  struct stat st {};
  ASSERT_EQ(stat(app.CookieFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A start page that never finishes loading holds a script back for 30 seconds only; then the
// script starts, and the log says why.
TEST_F(QueueDesktopTest, ScriptStartsWhenTheFirstLoadNeverEnds) {
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, "wait\n");
  CVelmora velmora(app, {"--start-url", server.BaseUrl() + "slow?ms=600000", "--script",
                         file.string(), "--exit-when-done"});
  EXPECT_EQ(velmora.WaitForExit(kPatience * 3), 0);
  std::vector<std::string> messages;
  for (const std::string& line : app.LogLines()) {
    std::optional<LogLine> parsed = ParseLogLine(line);
    ASSERT_TRUE(parsed) << line;
    messages.push_back(parsed->message);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Start page still loading after 30 s: the script starts", "wait"}));
}

// A script file that cannot be used ends velmora with status 2 and one line on its error
// output that names the file (and the line at fault), before any window or file is made.
TEST_F(QueueDesktopTest, UnusableScriptFileEndsWithStatusTwoAndNoWindow) {
  struct Case {
    const char* what;
    std::optional<std::string> content;  // none: the file is missing
    std::string named;                   // besides the file
    bool fifo = false;                   // the file is a fifo that nobody writes
  };
  const Case cases[] = {
      {"missing file", std::nullopt, ""},
      {"invalid UTF-8", std::string("click element that id = a\nclick \xff\xfe that id = b\n"),
       "line 2"},
      {"fifo", std::nullopt, "not a regular file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAppDir dir;
    const fs::path file = dir.Path() / "script.txt";
    if (c.content) WriteFile(file, *c.content);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    }
    const fs::path errors = dir.Path() / "errors.txt";

    CWindowCreationWatch windows;
    const ToolResult run = RunTool({dir.Binary().string(), "--start-url", server.BaseUrl(),
                                    "--script", file.string(), "--exit-when-done"},
                                   kPatience, errors);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> message = ReadLines(errors);
    ASSERT_EQ(message.size(), 1u) << ReadFile(errors);
    EXPECT_NE(message[0].find(file.string()), std::string::npos) << message[0];
    EXPECT_NE(message[0].find(c.named), std::string::npos) << message[0];
    EXPECT_EQ(windows.Created(), 0);
    EXPECT_TRUE(dir.LogLines().empty());
    EXPECT_FALSE(fs::exists(dir.CookieFile()));
    EXPECT_FALSE(server.Requested("/"));
  }
}

}  // namespace
}  // namespace desktop
