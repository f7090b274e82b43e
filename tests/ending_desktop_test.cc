// How the real program ends and what it keeps when something outside it gets in the way: a
// signal to end, a file size limit, fifos in place of its files, a page that floods it with
// dialogs. What it did is read from its log files, its output and its pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "tests/desktop_support.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

int CountLogLines(const std::vector<std::string>& lines, const std::string& message) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return IsLogLine(line, message);
  }));
}

bool IsFifo(const fs::path& file) {
  struct stat st {};
  return lstat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class EndingDesktopTest : public DesktopTest {};

// A signal to end is a close: the files of the profile are saved, a script run's summary is
// printed, and the status tells whether queued lines were left.
TEST_F(EndingDesktopTest, ASignalToEndClosesAsTheCloseBoxDoes) {
  struct Case {
    int signal;
    std::string script;
    std::string runningWhenSent;  // the log line to wait for
    int status;
  };
  const Case cases[] = {
      {SIGTERM, "click element that id = nowhere\nwait 3600\nwait\n", "wait 3600", 1},
      {SIGHUP, "click element that id = nowhere\nwait 3600\nwait\n", "wait 3600", 1},
      {SIGINT, "click element that id = nowhere\n", "Element not found", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    CAppDir dir;
    const fs::path file = dir.Path() / "script.txt";
    WriteFile(file, c.script);
    CVelmora velmora(
        dir, {"--start-url", server.FixtureUrl("desktop_script.html"), "--script", file.string()});
    ASSERT_TRUE(WaitUntil([&] { return CountLogLines(dir.LogLines(), c.runningWhenSent) > 0; }));
    kill(velmora.Pid(), c.signal);
    EXPECT_EQ(velmora.WaitForExit(), c.status);
    EXPECT_TRUE(fs::exists(dir.Path() / "settings"));
    EXPECT_EQ(ReadFile(dir.CookieFile()), "desktop_script=saved");
    const std::vector<std::string> output = ReadLines(dir.Path() / "velmora-output.txt");
    EXPECT_TRUE(std::any_of(output.begin(), output.end(), [](const std::string& line) {
      return line.starts_with("lines run: ");
    })) << ReadFile(dir.Path() / "velmora-output.txt");
  }
}

// A signal while the start page still loads ends a script run none of whose lines has run: the
// summary counts them dropped and the status says that lines were left.
TEST_F(EndingDesktopTest, ASignalBeforeTheFirstLoadCountsTheScriptDropped) {
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, "click element that id = a\nwait 1\n");
  CVelmora velmora(app, {"--start-url", server.BaseUrl() + "slow?ms=30000", "--script",
                         file.string(), "--exit-when-done"});
  ASSERT_TRUE(velmora.WaitForWindow());
  kill(velmora.Pid(), SIGTERM);
  EXPECT_EQ(velmora.WaitForExit(), 1);
  const std::vector<std::string> output = ReadLines(app.Path() / "velmora-output.txt");
  EXPECT_TRUE(std::any_of(output.begin(), output.end(), [](const std::string& line) {
    return line.starts_with("lines run: 0, done: 0, not found: 0, other: 0, dropped: 2, elapsed: ");
  })) << ReadFile(app.Path() / "velmora-output.txt");
}

// A signal that comes while a queued line holds the page (its click handler stalls the page for
// a while) closes the window only once that line has ended: the line is counted done, and the
// line after it never starts but is left, which the status tells.
TEST_F(EndingDesktopTest, ASignalWhileALineHoldsThePageClosesOnceTheLineHasEnded) {
  const std::string stall = "click element that id = stall";
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, stall + "\nwait 3600\n");
  CVelmora velmora(
      app, {"--start-url", server.FixtureUrl("desktop_stall.html"), "--script", file.string()});
  ASSERT_TRUE(WaitUntil([&] { return CountLogLines(app.LogLines(), stall) > 0; }));
  kill(velmora.Pid(), SIGTERM);
  EXPECT_EQ(velmora.WaitForExit(), 1);
  const std::vector<std::string> log = app.LogLines();
  EXPECT_EQ(CountLogLines(log, "Ok"), 1) << testing::PrintToString(log);
  EXPECT_EQ(CountLogLines(log, "wait 3600"), 0) << testing::PrintToString(log);
  EXPECT_TRUE(fs::exists(app.Path() / "settings"));
  const std::vector<std::string> output = ReadLines(app.Path() / "velmora-output.txt");
  EXPECT_TRUE(std::any_of(output.begin(), output.end(), [](const std::string& line) {
    return line.starts_with("lines run: 1, done: 1, ");
  })) << ReadFile(app.Path() / "velmora-output.txt");
}

// A page's download is refused and logged unless --downloads names a directory; with one, the
// file lands there for its owner alone.
TEST_F(EndingDesktopTest, APageDownloadsOnlyIntoTheDirectoryGiven) {
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given ? "--downloads" : "no --downloads");
    CAppDir dir;
    const fs::path file = dir.Path() / "script.txt";
    WriteFile(file, "click element that id = get\n");
    const fs::path saved = dir.Path() / "saved";
    std::vector<std::string> args{"--start-url", server.FixtureUrl("desktop_download.html"),
                                  "--script", file.string()};
    if (given) args.insert(args.end(), {"--downloads", saved.string()});
    CVelmora velmora(dir, args);
    const std::string told = given ? "Download saved: " + (saved / "evil.desktop").string()
                                   : "Download refused: evil.desktop";
    ASSERT_TRUE(WaitUntil([&] { return dir.HasLogLine(told); }));
    kill(velmora.Pid(), SIGTERM);
    EXPECT_EQ(velmora.WaitForExit(), 0);
    EXPECT_EQ(fs::exists(saved / "evil.desktop"), given);
    if (!given) continue;
    EXPECT_EQ(fs::status(saved / "evil.desktop").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(saved).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

// Started under a file size limit (a shell's ulimit -f) with SIGXFSZ at its default, velmora
// is not killed by a write past the limit: the log file keeps whole lines up to it and the
// window closes as usual, saving its files. (The web process
// may not show the page under so small a limit; the lines that find it busy fill the log too.)
TEST_F(EndingDesktopTest, AFileSizeLimitFailsTheWritesAndTheLogKeepsWholeLines) {
  constexpr rlim_t kLimit = 4096;
  std::string script;
  for (int i = 0; i < 80; ++i) script += "click element that id = nowhere\n";
  script += "click element that id = last\n";
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, script);

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const rlimit small{kLimit, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);  // only for the child started now
  auto velmora = std::make_unique<CVelmora>(
      app, std::vector<std::string>{"--start-url", server.FixtureUrl("desktop_script.html"),
                                    "--script", file.string()});
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  ASSERT_TRUE(velmora->WaitForWindow());

  // The log file fills up to the limit; velmora goes on past it.
  const auto logBytes = [&] {
    size_t bytes = 0;
    for (const std::string& line : app.LogLines()) bytes += line.size() + 1;
    return bytes;
  };
  // A start page that does not load under the limit holds the script back for 30 s first.
  ASSERT_TRUE(
      WaitUntil([&] { return logBytes() > kLimit - 100 || !velmora->Running(); }, kPatience * 3));
  // Lines keep coming (the queue retries a busy page, or runs its next line) and fail.
  ASSERT_EQ(velmora->WaitForExit(Millis{3000}), std::nullopt) << "killed by the file size limit";
  ASSERT_TRUE(velmora->Focus());
  velmora->Key("Escape");
  // The queue still holds lines: the close is asked first.
  ASSERT_TRUE(velmora->FocusWindowTitled("关闭 Velmora"));
  velmora->Key("alt+c");  // 关闭(_C)
  EXPECT_EQ(velmora->WaitForExit(), 0);

  const std::vector<std::string> lines = app.LogLines();
  size_t bytes = 0;
  for (const std::string& line : lines) {
    EXPECT_TRUE(ParseLogLine(line)) << line;
    bytes += line.size() + 1;
  }
  EXPECT_LE(bytes, kLimit);
  EXPECT_GT(bytes, kLimit - 100);
  EXPECT_TRUE(fs::exists(app.Path() / "settings"));
}

// Fifos in place of the profile's files hold neither the start nor the window: each is passed
// over with one log line and left as it is; a fifo as the record file is refused.
TEST_F(EndingDesktopTest, FifosInPlaceOfTheFilesAreSkippedWithOneLogLineEach) {
  const char* kFiles[] = {"settings", "levels", "history", "cookie", "record.txt"};
  for (const char* name : kFiles) {
    fs::remove(app.Path() / name);  // the settings file that a test's profile starts with
    ASSERT_EQ(mkfifo((app.Path() / name).c_str(), 0600), 0);
  }
  // Without its settings the window opens at its first-run size.
  auto velmora = std::make_unique<CVelmora>(
      app, std::vector<std::string>{"--start-url", server.FixtureUrl("desktop_script.html")});
  ASSERT_TRUE(velmora->WaitForWindow(kFirstRunWidth, kFirstRunHeight));
  for (const char* message : {"Settings file ignored: it is not a regular file",
                              "Levels file ignored: it is not a regular file",
                              "History file ignored: it is not a regular file",
                              "Cookie file ignored: it is not a regular file"}) {
    ASSERT_TRUE(WaitUntil([&] { return CountLogLines(app.LogLines(), message) > 0; })) << message;
    EXPECT_EQ(CountLogLines(app.LogLines(), message), 1) << message;
  }

  velmora->ClickMenuButton();
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }));
  velmora->Key("r");  // 录制(_R)
  const std::string refused = "Cannot record: cannot write the record file " +
                              (app.Path() / "record.txt").string() + ": it is not a regular file";
  ASSERT_TRUE(WaitUntil([&] { return CountLogLines(app.LogLines(), refused) > 0; }));
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() == 1; }));
  ASSERT_TRUE(velmora->Focus());
  velmora->Key("Escape");
  EXPECT_EQ(velmora->WaitForExit(), 0);
  for (const char* name : kFiles) EXPECT_TRUE(IsFifo(app.Path() / name)) << name;

  const fs::path errors = app.Path() / "errors.txt";
  const fs::path record = app.Path() / "record.txt";
  const ToolResult run =
      RunTool({app.Binary().string(), "--start-url", server.FixtureUrl("desktop_script.html"),
               "--record", record.string()},
              kPatience, errors);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(ReadLines(errors),
            std::vector<std::string>{"velmora: cannot write the record file " + record.string() +
                                     ": it is not a regular file"});
}

// A page that asks question after question while a queued line runs leaves a hundred log lines
// and one that counts the rest.
TEST_F(EndingDesktopTest, AFloodOfPageDialogsIsLoggedAHundredAndCounted) {
  const fs::path file = app.Path() / "script.txt";
  WriteFile(file, "click element that id = flood\n");
  const ToolResult run =
      RunTool({app.Binary().string(), "--start-url", server.FixtureUrl("desktop_dialogs.html"),
               "--script", file.string(), "--exit-when-done"},
              kPatience);
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = app.LogLines();
  int answered = 0;
  for (const std::string& line : lines) {
    const std::optional<LogLine> parsed = ParseLogLine(line);
    ASSERT_TRUE(parsed) << line;
    if (parsed->message.starts_with("Page confirm answered Cancel: question ")) ++answered;
  }
  EXPECT_EQ(answered, 100);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(IsLogLine(lines.back(), "Page dialogs answered without a log line: 50"))
      << lines.back();
}

}  // namespace
}  // namespace desktop
