// The command queue of the real window: the task list queues the scripts of a row against the
// demo game that velmora serves itself, and a script file given on the command line runs to its
// end, after which velmora closes on its own. What ran is read from the daily log file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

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

// Row 0 of the task list is the demo game's field resources_1, 伐木场, chosen when the list
// opens. Its upgrade script raises the field by one level, its check script records the new
// level in the row, and Ctrl+C in the list copies the row, by the game's name, with that level.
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
  EXPECT_EQ(velmora.CopyWithKeys({"ctrl+c"}), "0\t0\t伐木场\t3");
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

// A command run with Enter while a queued line holds the page (its click handler runs for 2.5 s)
// is not lost: it is logged with "Explorer is busy", between the line and the line's outcome.
TEST_F(QueueDesktopTest, ACommandWhileAQueuedLineHoldsThePageIsLoggedAsBusy) {
  const std::string stall = "click element that id = stall";
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, "wait\nwait\nwait\n" + stall + "\n");
  CVelmora velmora(
      app, {"--start-url", server.FixtureUrl("desktop_stall.html"), "--script", file.string()});
  ASSERT_TRUE(velmora.WaitForWindow());
  const std::string command = "click element that id = typed";
  velmora.ReplaceText(kCommandEdit, command);

  auto logged = [&](const std::string& message) {
    for (const std::string& line : app.LogLines()) {
      if (IsLogLine(line, message)) return true;
    }
    return false;
  };
  ASSERT_TRUE(WaitUntil([&] { return logged(stall); })) << Joined(app.LogLines());
  velmora.Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return logged("Ok"); })) << Joined(app.LogLines());
  const SettledLog log = Settle(app.LogLines());
  const std::vector<std::string> expected = {"wait", "wait", "wait", stall, "Ok"};
  EXPECT_EQ(log.messages, expected) << Joined(app.LogLines());
  EXPECT_EQ(log.retried, std::vector<std::string>{command}) << Joined(app.LogLines());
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

// The summary line of a run without its elapsed time, which is the text after the last comma.
std::string SummaryWithoutTime(const std::string& line) {
  const auto comma = line.rfind(", elapsed: ");
  EXPECT_NE(comma, std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(" s")) << line;
  return line.substr(0, comma);
}

// The README's script, on the demo game that velmora serves itself and from a first start (no
// cookie): it logs in with set lines, its password given as a variable, upgrades field
// resources_1 and records its new level. Each log line reaches standard output as it is made,
// then the summary; the levels go to their file; the password is shown as its name only.
TEST_F(QueueDesktopTest, LoginAndUpgradeScriptLogsInUpgradesAndStreamsItsLog) {
  const fs::path script = fs::path(VELMORA_DOCS_DIR) / "login-and-upgrade.txt";
  const ToolResult run = RunTool({app.Binary().string(), "--script", script.string(), "--var",
                                  "password=not checked", "--exit-when-done", "--log-stdout"},
                                 kPatience, app.Path() / "errors.txt");
  EXPECT_EQ(run.status, 0) << run.out << ReadFile(app.Path() / "errors.txt");

  std::vector<std::string> out = SplitLines(run.out);
  ASSERT_FALSE(out.empty()) << run.out;
  const std::string summary = out.back();
  out.pop_back();
  // Standard output names the script's line of each message; the log file does not.
  const std::vector<std::string> lines = ReadLines(script);
  for (std::string& echoed : out) {
    const size_t tab = echoed.find('\t') + 1;
    const size_t colon = echoed.find(": ", tab + script.string().size() + 1);
    ASSERT_TRUE(echoed.substr(tab).starts_with(script.string() + ":")) << echoed;
    const int number = std::stoi(echoed.substr(tab + script.string().size() + 1));
    ASSERT_TRUE(number >= 1 && number <= static_cast<int>(lines.size())) << echoed;
    echoed.erase(tab, colon + 2 - tab);
  }
  EXPECT_EQ(out, app.LogLines());
  EXPECT_EQ(SummaryWithoutTime(summary), "lines run: 10, done: 10, not found: 0, other: 0");
  EXPECT_EQ(run.out.find("not checked"), std::string::npos) << run.out;

  std::vector<std::string> expected;
  for (const std::string& line : ReadLines(script)) {
    expected.push_back(line == "wait 1" ? "wait" : line);
    if (!line.starts_with("wait ") || line.starts_with("wait until")) expected.push_back("Ok");
  }
  const SettledLog log = Settle(app.LogLines());
  EXPECT_TRUE(log.wellFormed);
  EXPECT_EQ(log.messages, expected) << Joined(app.LogLines());
  // The field starts at level 2; the login is kept.
  EXPECT_EQ(ReadFile(app.Path() / "levels"), "0\t3\n");
  EXPECT_TRUE(ReadFile(app.CookieFile()).starts_with("velmora_session=tester"));
}

// Lines that end without their action done make the exit status 1 and are counted in the
// summary; the run goes on to the end, or with --stop-on-error ends at the first of them.
TEST_F(QueueDesktopTest, LinesNotDoneEndTheRunWithStatusOne) {
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file,
            "click element that id = nowhere\n"  // not found
            "wait 0\n"                           // a bad wait
            "select 1 that id = to-slow\n"       // "Not a Selector": not found
            "wait\n");
  struct Case {
    bool stopOnError;
    std::string summary;
    std::vector<std::string> messages;
    std::vector<std::string> notDone;
  };
  const std::string at = file.string() + ":";
  const Case cases[] = {
      {false,
       "lines run: 4, done: 1, not found: 2, other: 1",
       {"click element that id = nowhere", "Element not found", "wait 0",
        "Bad wait: seconds must be 1 to 3600", "select 1 that id = to-slow", "Not a Selector",
        "wait"},
       {at + "1: Element not found", at + "2: Bad wait: seconds must be 1 to 3600",
        at + "3: Not a Selector"}},
      {true,
       "lines run: 1, done: 0, not found: 1, other: 0",
       {"click element that id = nowhere", "Element not found",
        "Stopped at a line not done (" + at + "1): 3 lines dropped"},
       {at + "1: Element not found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopOnError ? "--stop-on-error" : "to the end");
    CAppDir dir;
    std::vector<std::string> argv = {dir.Binary().string(),
                                     "--start-url",
                                     server.FixtureUrl("desktop_script.html"),
                                     "--script",
                                     file.string(),
                                     "--exit-when-done"};
    if (c.stopOnError) argv.push_back("--stop-on-error");
    const ToolResult run = RunTool(argv, kPatience);
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> out = SplitLines(run.out);
    ASSERT_FALSE(out.empty()) << run.out;
    EXPECT_EQ(SummaryWithoutTime(out[0]), c.summary);
    // Each line not done follows, named by its place in the file.
    out.erase(out.begin());
    EXPECT_EQ(out, c.notDone);
    EXPECT_EQ(Settle(dir.LogLines()).messages, c.messages) << Joined(dir.LogLines());
  }
}

// The primary menu pauses the queue between lines (nothing runs while it is paused, nothing is
// lost) and clears it, logging how many lines it dropped; an empty queue then ends the run.
TEST_F(QueueDesktopTest, MenuPausesAndClearsTheQueue) {
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, "wait 6\nwait 6\nwait 6\nclick element that id = nowhere\n");
  CVelmora velmora(app, {"--start-url", server.FixtureUrl("desktop_script.html"), "--script",
                         file.string(), "--exit-when-done"});
  ASSERT_TRUE(velmora.WaitForWindow());
  auto logged = [&](const std::string& message) {
    const std::vector<std::string> lines = app.LogLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return IsLogLine(line, message); });
  };
  auto choose = [&](const char* mnemonic) {
    velmora.ClickMenuButton();
    ASSERT_TRUE(WaitUntil([&] { return velmora.VisibleWindowCount() > 1; }));
    velmora.Key(mnemonic);
    ASSERT_TRUE(WaitUntil([&] { return velmora.VisibleWindowCount() == 1; }));
  };

  ASSERT_TRUE(WaitUntil([&] { return logged("wait 6") == 1; })) << Joined(app.LogLines());
  choose("p");  // 暂停队列(_P)
  ASSERT_TRUE(WaitUntil([&] { return logged("Queue paused") == 1; }));
  // Longer than the waits: a queue that went on would have taken the next line by now.
  std::this_thread::sleep_for(std::chrono::seconds(7));
  EXPECT_EQ(logged("wait 6"), 1) << Joined(app.LogLines());
  EXPECT_TRUE(velmora.Running());

  choose("p");  // 继续队列(_P)
  ASSERT_TRUE(WaitUntil([&] { return logged("wait 6") == 2; })) << Joined(app.LogLines());
  choose("q");  // 清空队列(_Q): the dropped lines are not done
  EXPECT_EQ(velmora.WaitForExit(), 1);
  const std::vector<std::string> messages = Settle(app.LogLines()).messages;
  const std::vector<std::string> expected = {"wait 6", "Queue paused", "Queue resumed", "wait 6",
                                             "Queue cleared: 2 lines dropped"};
  EXPECT_EQ(messages, expected) << Joined(app.LogLines());
  const std::vector<std::string> output = ReadLines(app.Path() / "velmora-output.txt");
  EXPECT_NE(std::find_if(output.begin(), output.end(),
                         [](const std::string& line) {
                           return line.starts_with(
                               "lines run: 2, done: 2, not found: 0, other: 0, dropped: 2");
                         }),
            output.end())
      << ReadFile(app.Path() / "velmora-output.txt");
}

// The level texts that a check script records are there again after a restart.
TEST_F(QueueDesktopTest, LevelsSurviveARestart) {
  WriteFile(app.CookieFile(), "velmora_session=tester");
  fs::permissions(app.CookieFile(), fs::perms::owner_read | fs::perms::owner_write);
  const fs::path file = app.Path() / "check.txt";
  WriteFile(file,
            "click element that className = cg\nupdate level 18 that title have 官邸\n"
            "click element that className = zy\n"
            "update level 0 that className = resources resources_1\n");
  const ToolResult run =
      RunTool({app.Binary().string(), "--script", file.string(), "--exit-when-done"}, kPatience);
  ASSERT_EQ(run.status, 0) << run.out << Joined(app.LogLines());

  CVelmora velmora(app, {});
  ASSERT_TRUE(velmora.WaitForWindow());
  velmora.ClickMenuButton();
  ASSERT_TRUE(WaitUntil([&] { return velmora.VisibleWindowCount() > 1; }));
  velmora.Key("t");  // 任务列表(_T)...
  ASSERT_TRUE(velmora.FocusWindowTitled("任务列表"));
  // The demo game's field starts at level 2.
  EXPECT_EQ(velmora.CopyWithKeys({"ctrl+c"}), "0\t0\t伐木场\t2");
  std::vector<std::string> keys(18, "Down");
  keys.push_back("ctrl+c");
  const std::string residence = velmora.CopyWithKeys(keys);
  EXPECT_EQ(residence, "18\t4\t官邸\t3");
}

// An address the browser refuses to load itself (a restricted port) is a failed load too, and
// a script that waits for the first load starts after that line.
TEST_F(QueueDesktopTest, ALoadTheBrowserRefusesIsLoggedBeforeTheScriptStarts) {
  const std::string url = "http://127.0.0.1:1/";
  const fs::path script = app.Path() / "script.txt";
  WriteFile(script, "click element that id = nowhere\n");
  const ToolResult run =
      RunTool({app.Binary().string(), "--start-url", url, "--script", script, "--exit-when-done"},
              kPatience);
  EXPECT_EQ(run.status, 1) << run.out;
  const std::vector<std::string> lines = app.LogLines();
  ASSERT_GE(lines.size(), 2u) << Joined(lines);
  std::optional<LogLine> failed = ParseLogLine(lines[0]);
  std::optional<LogLine> first = ParseLogLine(lines[1]);
  ASSERT_TRUE(failed && first) << Joined(lines);
  EXPECT_TRUE(failed->message.starts_with("Load failed: " + url + ": ")) << failed->message;
  EXPECT_EQ(first->message, "click element that id = nowhere") << Joined(lines);
}

// While the queue holds lines, Esc and the close box ask first: the default keeps the window
// running, a close drops the lines with one log line; a run without --exit-when-done prints no
// summary.
TEST_F(QueueDesktopTest, ClosingWhileTheQueueHoldsLinesAsksFirst) {
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, "wait 3600\nclick element that id = a\nclick element that id = b\n");
  CVelmora velmora(
      app, {"--start-url", server.FixtureUrl("desktop_panes.html"), "--script", file.string()});
  ASSERT_TRUE(velmora.WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return app.HasLogLine("wait 3600"); })) << Joined(app.LogLines());

  velmora.Key("Escape");
  ASSERT_TRUE(velmora.FocusWindowTitled("关闭 Velmora"));
  velmora.Key("Return");  // the default: keep running
  ASSERT_TRUE(WaitUntil([&] { return velmora.VisibleWindowCount() == 1; }));
  EXPECT_TRUE(velmora.Running());

  ASSERT_TRUE(velmora.Focus());
  velmora.ClickCloseBox();
  ASSERT_TRUE(velmora.FocusWindowTitled("关闭 Velmora"));
  velmora.Key("alt+c");  // 关闭(_C)
  ASSERT_TRUE(velmora.WaitForExit());
  EXPECT_TRUE(app.HasLogLine("Queue dropped: 2 lines")) << Joined(app.LogLines());
  EXPECT_EQ(ReadFile(app.Path() / "velmora-output.txt").find("lines run:"), std::string::npos);
}

// Every file of a profile, and standard output, free of text: the secrets of a run stay out.
void ExpectNowhere(const std::string& secret, const fs::path& profile, const std::string& out) {
  EXPECT_EQ(out.find(secret), std::string::npos) << out;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(profile)) {
    if (!entry.is_regular_file() || entry.path().filename() == "vars") continue;
    EXPECT_EQ(ReadFile(entry.path()).find(secret), std::string::npos) << entry.path();
  }
}

// Two accounts run one script, each with its own name and password from its profile's vars file,
// without a display: Velmora starts its own X server. Each logs in and upgrades on the demo game;
// no log line, no file of the profile and no line of standard output holds a password, and the
// script's read names its line there.
TEST_F(QueueDesktopTest, TwoAccountsRunHeadlessWithTheSecretsOfTheirProfiles) {
  const fs::path script = app.Path() / "accounts.txt";
  WriteFile(script,
            "# the login of the account whose profile runs\n"
            "set element = ${user} that id = username\n"
            "set element = [${password}] that id = password\n"
            "click element that id = login-button\n"
            "wait until that className = zy\n"
            "click element that className = resources resources_1\n"
            "click element that className = send-btn5 AND outerHTML have 开始升级\n"
            "wait 2\n"
            "click element that className = zy\n"
            "update level 0 that className = resources resources_1\n"
            "title that className = resources resources_1\n");
  for (const std::string account : {"alice", "bob"}) {
    SCOPED_TRACE(account);
    const fs::path profile = app.Path() / account;
    fs::create_directory(profile);
    const std::string password = account + "-Pa55word";
    WriteFile(profile / "vars", "user=" + account + "\npassword=" + password + "\n");
    fs::permissions(profile / "vars", fs::perms::owner_read | fs::perms::owner_write);
    const ToolResult run =
        RunTool({"env", "-u", "DISPLAY", app.Binary().string(), "--profile", profile.string(),
                 "--script", script.string(), "--headless", "--exit-when-done", "--log-stdout"},
                kPatience, app.Path() / "errors.txt");
    EXPECT_EQ(run.status, 0) << run.out << ReadFile(app.Path() / "errors.txt");
    EXPECT_NE(run.out.find("\t" + script.string() +
                           ":3: set element = [${password}] that id = "
                           "password\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n" + script.string() + ":11: title = "), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(profile / "levels"), "0\t3\n");
    EXPECT_TRUE(ReadFile(profile / "cookie").starts_with("velmora_session=" + account));
    ExpectNowhere(password, profile, run.out);
  }
}

// A variable without a value, a vars file that others can read, --headless without Xvfb and no
// display at all each end the start with one line and status 2, before any window or line.
TEST_F(QueueDesktopTest, ARunThatCannotStartUnattendedEndsWithStatusTwo) {
  const fs::path script = app.Path() / "s.txt";
  WriteFile(script, "set element = ${user} that id = username\n");
  const fs::path loose = app.Path() / "loose";
  fs::create_directory(loose);
  WriteFile(loose / "vars", "user=x\n");
  fs::permissions(loose / "vars", fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);
  const fs::path noPrograms = app.Path() / "no-programs";
  fs::create_directory(noPrograms);
  struct Case {
    std::vector<std::string> argv;
    std::string message;
  };
  const std::string binary = app.Binary().string();
  const Case cases[] = {
      {{binary, "--script", script.string()}, "Unknown variable: user"},
      {{binary, "--profile", loose.string(), "--script", script.string()}, "0600"},
      {{"env", "PATH=" + noPrograms.string(), binary, "--headless"}, "Xvfb"},
      {{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", binary, "--exit-when-done"}, "display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const fs::path errors = app.Path() / ("errors-" + std::to_string(&c - cases) + ".txt");
    const ToolResult run = RunTool(c.argv, kPatience, errors);
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> message = ReadLines(errors);
    ASSERT_EQ(message.size(), 1u) << ReadFile(errors);
    EXPECT_NE(message[0].find(c.message), std::string::npos) << message[0];
    EXPECT_TRUE(app.LogLines().empty());
  }
}

// A byte-order mark, a comment and blank lines are skipped; each bad wait and each line that
// names no verb fails, and every one of three passes names them in its summary, each with a
// picture of the page.
TEST_F(QueueDesktopTest, EachPassNamesItsFailingLinesAndKeepsAPictureOfEach) {
  const fs::path script = app.Path() / "waits.txt";
  WriteFile(script,
            "\xEF\xBB\xBF# waits, good and bad\n"
            "wait\n"
            "waitx\n"
            "wait abc\n"
            "\n"
            "wait 2.5\n"
            "  # indented comment\n"
            "WAIT 2\n"
            "click element that id = nowhere\n");
  const fs::path shots = app.Path() / "shots";
  const ToolResult run =
      RunTool({app.Binary().string(), "--start-url", server.FixtureUrl("desktop_script.html"),
               "--script", script.string(), "--repeat", "3", "--every", "0",
               "--screenshot-on-error", shots.string(), "--exit-when-done"},
              kPatience, app.Path() / "errors.txt");
  EXPECT_EQ(run.status, 1) << ReadFile(app.Path() / "errors.txt");
  const std::string at = script.string() + ":";
  std::vector<std::string> expected;
  for (int pass = 0; pass < 3; ++pass) {
    expected.push_back("lines run: 6, done: 1, not found: 1, other: 4");
    for (const char* line :
         {"3: Bad wait: waitx is not wait", "4: Bad wait: abc is not a whole number of seconds",
          "6: Bad wait: 2.5 is not a whole number of seconds", "8: Bad wait: WAIT is not wait",
          "9: Element not found"})
      expected.push_back(at + line);
  }
  std::vector<std::string> out = SplitLines(run.out);
  ASSERT_EQ(out.size(), expected.size()) << run.out;
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string& want = expected[i];
    const std::string fixed = want.substr(0, want.find('*'));
    EXPECT_TRUE(out[i].starts_with(fixed)) << out[i] << " is not " << want;
  }
  for (const std::string line : {"3", "4", "6", "8", "9"}) {
    SCOPED_TRACE("line " + line);
    bool found = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(shots)) {
      if (!entry.path().filename().string().ends_with("-line" + line + ".png")) continue;
      found = true;
      EXPECT_EQ(entry.status().permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_TRUE(ReadFile(entry.path()).starts_with("\x89PNG\r\n\x1a\n"));
    }
    EXPECT_TRUE(found);
  }
  const std::vector<std::string> log = app.LogLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
    return line.find("\tScreenshot saved: " + shots.string() + "/") != std::string::npos;
  })) << Joined(log);
}

// goto loads another page and the line after it waits for that load; reload loads the page again;
// screenshot writes a PNG that only its owner reads; a goto to no address fails with its message.
TEST_F(QueueDesktopTest, GotoReloadAndScreenshotDriveTheView) {
  const fs::path script = app.Path() / "view.txt";
  const fs::path picture = app.Path() / "page.png";
  WriteFile(script, "goto " + server.BaseUrl() +
                        "slow?ms=1500\n"
                        "click element that id = slow\n"
                        "reload\n"
                        "innerText that id = slow\n"
                        "screenshot " +
                        picture.string() +
                        "\n"
                        "goto not an address\n");
  const ToolResult run =
      RunTool({app.Binary().string(), "--start-url", server.FixtureUrl("desktop_script.html"),
               "--script", script.string(), "--exit-when-done"},
              kPatience, app.Path() / "errors.txt");
  EXPECT_EQ(run.status, 1) << ReadFile(app.Path() / "errors.txt");
  const std::string at = script.string() + ":";
  std::vector<std::string> out = SplitLines(run.out);
  ASSERT_EQ(out.size(), 3u) << run.out;
  out[1] = SummaryWithoutTime(out[1]);
  EXPECT_EQ(out, (std::vector<std::string>{at + "4: innerText = slow page",
                                           "lines run: 6, done: 5, not found: 0, other: 1",
                                           at + "6: Bad address: not an address"}));
  const std::vector<std::string> messages = Settle(app.LogLines()).messages;
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Element not found"), 0)
      << Joined(app.LogLines());
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Screenshot saved: " + picture.string()),
            1)
      << Joined(app.LogLines());
  const std::vector<Request> requests = server.Requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const Request& r) { return r.path.starts_with("/slow"); }),
            2);
  EXPECT_EQ(fs::status(picture).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(ReadFile(picture).starts_with("\x89PNG\r\n\x1a\n"));
}

// A start page that alerts while it loads holds no script: its dialogs are answered from the
// moment the script waits for the page, and the lines run. A property read reaches standard
// output as one record, the page's control characters written as the log writes them.
TEST_F(QueueDesktopTest, AnAlertWhileTheStartPageLoadsIsAnsweredForTheScript) {
  const fs::path script = app.Path() / "alerted.txt";
  WriteFile(script, "innerText that id = text\nclick element that id = go\n");
  const ToolResult run =
      RunTool({app.Binary().string(), "--start-url", server.FixtureUrl("desktop_load_alert.html"),
               "--script", script.string(), "--exit-when-done"},
              kPatience, app.Path() / "errors.txt");
  EXPECT_EQ(run.status, 0) << run.out << ReadFile(app.Path() / "errors.txt");
  std::vector<std::string> out = SplitLines(run.out);
  ASSERT_EQ(out.size(), 2u) << run.out;
  EXPECT_EQ(out[0], script.string() + ":1: innerText = one\\ntwo\\tthree\\x1b[31m");
  EXPECT_EQ(SummaryWithoutTime(out[1]), "lines run: 2, done: 2, not found: 0, other: 0");
  EXPECT_TRUE(app.HasLogLine("Page alert answered OK: still loading")) << Joined(app.LogLines());
}

}  // namespace
}  // namespace desktop
