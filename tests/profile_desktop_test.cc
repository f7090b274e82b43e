// What velmora keeps between runs and where: the window's size and strips come back at the next
// start, two accounts run side by side from one program with a profile each, and a profile that
// cannot be used stops the start with one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "tests/desktop_support.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

using ProfileDesktopTest = DesktopTest;

// The browser of a first run: right of the vertical strip at 600, below the horizontal strip at
// 426 (the middles of 1,200 and of 800 - 52).
constexpr Rect kBrowserAtFirstRun{606, 432, kFirstRunWidth, kFirstRunHeight};

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// The test page paints the browser magenta, so the browser's rectangle shows where both strips
// are: the vertical one ends 6 pixels left of it, the horizontal one 6 pixels above it.
TEST_F(ProfileDesktopTest, TheNextStartShowsTheSizeAndTheStripsAsTheyWereLeft) {
  const std::string page = server.FixtureUrl("desktop_panes.html");
  constexpr int kWidth = 700, kHeight = 500;
  // Pressed 3 pixels into a strip and let go further on, the strip centres on the pointer.
  constexpr int kRowAcrossInfo = 400, kColumnAcrossLog = 500;
  const Rect afterDrags{303, 263, kWidth, kHeight};
  {
    auto velmora = Open(page);
    ASSERT_TRUE(velmora) << "no velmora window";
    velmora->ResizeClient(kWidth, kHeight);
    ASSERT_TRUE(
        velmora->WaitForColourBounds(kMagenta, Rect{247, 181, kWidth, kHeight}, kWidth, kHeight));
    velmora->Drag({244, kRowAcrossInfo}, {300, kRowAcrossInfo});
    ASSERT_TRUE(
        velmora->WaitForColourBounds(kMagenta, Rect{303, 181, kWidth, kHeight}, kWidth, kHeight));
    velmora->Drag({kColumnAcrossLog, 178}, {kColumnAcrossLog, 260});
    ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, afterDrags, kWidth, kHeight));
    velmora->Key("Escape");
    EXPECT_EQ(velmora->WaitForExit(), 0);
  }
  {
    CVelmora again(app, {"--start-url", page});
    ASSERT_TRUE(again.WaitForWindow(kWidth, kHeight));
    // Looking beyond the saved size shows that the client area ends there.
    EXPECT_TRUE(again.WaitForColourBounds(kMagenta, afterDrags, kWidth + 40, kHeight + 40));
    again.Key("Escape");
    EXPECT_EQ(again.WaitForExit(), 0);
  }
  // A damaged settings file gives the first run's layout.
  std::ofstream(app.SettingsFile()) << "width 700\nheight seven hundred\n";
  CVelmora fresh(app, {"--start-url", page});
  ASSERT_TRUE(fresh.WaitForWindow(kFirstRunWidth, kFirstRunHeight));
  EXPECT_TRUE(fresh.WaitForColourBounds(kMagenta, kBrowserAtFirstRun, kFirstRunWidth + 40,
                                        kFirstRunHeight + 40));
}

// Without a settings file the window opens at a size that shows the page, the strips in the
// middles and the edits and buttons laid out from the template by their anchors; the size it
// is left at wins at the next start.
TEST_F(ProfileDesktopTest, TheFirstRunOpensLargeAndTheRememberedSizeWinsAfterwards) {
  fs::remove(app.SettingsFile());
  const std::string page = server.FixtureUrl("desktop_panes.html");
  {
    CVelmora velmora(app, {"--start-url", page});
    ASSERT_TRUE(velmora.WaitForWindow(kFirstRunWidth, kFirstRunHeight));
    EXPECT_TRUE(velmora.WaitForColourBounds(kMagenta, kBrowserAtFirstRun, kFirstRunWidth + 40,
                                            kFirstRunHeight + 40));
    // A command typed at the far end of the command line runs with the button at the right edge.
    const std::string command = "click element that id = absent";
    velmora.ReplaceText({kFirstRunWidth - 90, kCommandEdit.y}, command);
    velmora.Click({kFirstRunWidth - 28, kExecuteButton.y});
    EXPECT_TRUE(WaitUntil([&] { return app.HasLogLine("Element not found"); }));
    EXPECT_TRUE(app.HasLogLine(command));
    // Looking beyond the new size shows that the window has shrunk.
    velmora.ResizeClient(700, 500);
    ASSERT_TRUE(velmora.WaitForColourBounds(kMagenta, Rect{606, 432, 700, 500}, 740, 540));
    velmora.Key("Escape");
    EXPECT_EQ(velmora.WaitForExit(), 0);
  }
  CVelmora again(app, {"--start-url", page});
  ASSERT_TRUE(again.WaitForWindow(700, 500));
  EXPECT_TRUE(again.WaitForColourBounds(kMagenta, Rect{606, 432, 700, 500}, 740, 540));
}

TEST_F(ProfileDesktopTest, TwoAccountsRunSideBySideFromOneProgramEachInItsOwnProfile) {
  CTempDir profiles;
  const fs::path alice = profiles.Path() / "alice";
  const fs::path bob = profiles.Path() / "accounts" / "bob";
  auto start = [&](const fs::path& profile) {
    return std::make_unique<CVelmora>(
        app, std::vector<std::string>{"--start-url", server.BaseUrl(), "--profile", profile});
  };
  auto loginPagesServed = [&] {
    const std::vector<Request> requests = server.Requests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const Request& r) { return r.path == "/login"; });
  };

  // Each profile is new: its window opens at the first run's size.
  auto first = start(alice);
  ASSERT_TRUE(first->WaitForWindow(kFirstRunWidth, kFirstRunHeight));
  ASSERT_TRUE(WaitUntil([&] { return loginPagesServed() >= 1; }));
  ASSERT_TRUE(LogInWithCommands(*first, alice, server, "alice"));
  // The second window opens over the first, which keeps running.
  auto second = start(bob);
  ASSERT_TRUE(second->WaitForWindow(kFirstRunWidth, kFirstRunHeight));
  ASSERT_TRUE(WaitUntil([&] { return loginPagesServed() >= 2; }));
  ASSERT_TRUE(LogInWithCommands(*second, bob, server, "bob"));
  ASSERT_TRUE(first->Running());

  // A third start on a profile in use stops at once.
  const fs::path thirdOutput = profiles.Path() / "third-output.txt";
  const ToolResult third =
      RunTool({app.Binary(), "--start-url", server.BaseUrl(), "--profile", alice}, Millis{10000},
              thirdOutput);
  EXPECT_EQ(third.status, 2);
  EXPECT_EQ(ReadLines(thirdOutput),
            std::vector<std::string>{"velmora: the profile " + alice.string() +
                                     "/ is in use by another Velmora"});

  second->Key("Escape");
  EXPECT_EQ(second->WaitForExit(), 0);
  ASSERT_TRUE(first->Focus());
  first->Key("Escape");
  EXPECT_EQ(first->WaitForExit(), 0);

  EXPECT_EQ(ReadFile(alice / "cookie"), "velmora_session=alice");
  EXPECT_EQ(ReadFile(bob / "cookie"), "velmora_session=bob");
  EXPECT_EQ(ModeOf(bob.parent_path()), 0700u);
  EXPECT_EQ(ModeOf(bob), 0700u);
  // Each log has its own account's commands, and none of the other's.
  const fs::path profilesOf[] = {alice, bob};
  const std::string players[] = {"alice", "bob"};
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::string> lines = LogLinesIn(profilesOf[i]);
    auto commandOf = [&](const std::string& player) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.ends_with("\tset element = " + player + " that id = username");
      });
    };
    EXPECT_TRUE(commandOf(players[i])) << profilesOf[i];
    EXPECT_FALSE(commandOf(players[1 - i])) << profilesOf[i];
    const std::string history = ReadFile(profilesOf[i] / "history");
    EXPECT_NE(history.find("set element = " + players[i] + " "), std::string::npos) << history;
    EXPECT_EQ(history.find("set element = " + players[1 - i] + " "), std::string::npos) << history;
  }
  // Nothing of either account lands beside the program, where the test's own settings file is.
  std::set<std::string> besideTheProgram;
  for (const auto& entry : fs::directory_iterator(app.Path()))
    besideTheProgram.insert(entry.path().filename());
  EXPECT_EQ(besideTheProgram, (std::set<std::string>{"velmora", "velmora-build-tree", "settings",
                                                     "velmora-output.txt"}));
}

TEST_F(ProfileDesktopTest, AProfileThatCannotBeUsedStopsTheStartWithOneLine) {
  CTempDir temp;
  const fs::path file = temp.Path() / "file";
  std::ofstream(file) << "not a directory";
  // A profile that others may write in could hold their files and links in place of the user's.
  const fs::path shared = temp.Path() / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                              fs::perms::others_exec);
  const std::vector<std::string> cases[] = {
      {"--profile", file},    {"--profile", (file / "below").string()},
      {"--profile", "/proc"},  // no one can write there, root neither
      {"--profile="},         {"--profile"},
      {"--profile", shared},  // mode 0775
      {"--profile", "/tmp"},  // everyone may write there
  };
  int run = 0;
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    std::vector<std::string> argv{app.Binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path output = temp.Path() / ("output" + std::to_string(++run) + ".txt");
    const ToolResult result = RunTool(argv, Millis{10000}, output);
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> lines = ReadLines(output);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("velmora: ")) << lines[0];
  }
  EXPECT_EQ(ReadFile(file), "not a directory");
  EXPECT_TRUE(fs::is_empty(shared));
  EXPECT_EQ(std::distance(fs::directory_iterator(app.Path()), fs::directory_iterator()), 3)
      << "the program's directory holds more than the program, the build tree's mark and the "
         "test's settings file";
}

}  // namespace
}  // namespace desktop
