// The command line of the real window: Up and Down bring back the commands run before, also
// after a restart; the words offered while typing; and the command language explained by
// velmora --help and by the 命令说明 window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/command_help.h"
#include "tests/desktop_support.h"

namespace desktop {
namespace {

const std::string kFirst = "click element that id = first";
const std::string kSecond = "click element that id = second";

class CommandLineDesktopTest : public DesktopTest {
 protected:
  // The clicks the page has seen on element id.
  int ClicksSeen(const std::string& id) {
    const std::vector<Request> requests = server.Requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const Request& r) {
      return r.path == "/fixtures/desktop_history_" + id;
    }));
  }
  bool WaitForClicks(const std::string& id, int clicks) {
    return WaitUntil([&] { return ClicksSeen(id) >= clicks; }) && ClicksSeen(id) == clicks;
  }
  std::unique_ptr<CVelmora> OpenHistoryPage() {
    auto velmora = Open(server.FixtureUrl("desktop_history.html"));
    if (velmora && !velmora->WaitForColourBounds(kMagenta, kBrowserAtStart)) velmora.reset();
    return velmora;
  }
  void Run(CVelmora& velmora, const std::string& command) {
    velmora.ReplaceText(kCommandEdit, command);
    velmora.Key("Return");
  }
};

TEST_F(CommandLineDesktopTest, UpBringsBackEarlierCommandsAlsoAfterARestart) {
  {
    auto velmora = OpenHistoryPage();
    ASSERT_TRUE(velmora);
    Run(*velmora, kFirst);
    ASSERT_TRUE(WaitForClicks("first", 1));
    Run(*velmora, kSecond);
    ASSERT_TRUE(WaitForClicks("second", 1));

    velmora->Key("Up");
    velmora->Key("Up");
    EXPECT_EQ(velmora->CopyFocusedText(), kFirst);
    velmora->Key("Return");
    EXPECT_TRUE(WaitForClicks("first", 2));
    EXPECT_EQ(ClicksSeen("second"), 1);

    // Down past the newest gives back what was being typed.
    velmora->ReplaceText(kCommandEdit, "being typed");
    velmora->Key("Up");
    EXPECT_EQ(velmora->CopyFocusedText(), kFirst);
    velmora->Key("Down");
    EXPECT_EQ(velmora->CopyFocusedText(), "being typed");
    velmora->Key("Escape");
    ASSERT_TRUE(velmora->WaitForExit());
  }
  const std::filesystem::path file = app.Path() / "history";
  // The command run again moved to the newest place.
  EXPECT_EQ(ReadLines(file), (std::vector<std::string>{kSecond, kFirst}));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto velmora = OpenHistoryPage();
  ASSERT_TRUE(velmora);
  velmora->Click(kCommandEdit);
  velmora->Key("Up");
  EXPECT_EQ(velmora->CopyFocusedText(), kFirst);
  velmora->Key("Up");
  EXPECT_EQ(velmora->CopyFocusedText(), kSecond);
}

// A damaged history file costs nothing but the history: one log line, and commands still run.
TEST_F(CommandLineDesktopTest, ADamagedHistoryFileIsIgnoredWithOneLogLine) {
  std::filesystem::create_directory(app.Path() / "history");
  auto velmora = OpenHistoryPage();
  ASSERT_TRUE(velmora);
  Run(*velmora, kFirst);
  ASSERT_TRUE(WaitForClicks("first", 1));
  ASSERT_TRUE(WaitUntil([&] { return app.LogLines().size() >= 3; }));
  const std::vector<std::string> log = app.LogLines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(IsLogLine(log[0], "History file ignored: it is a directory")) << log[0];
  EXPECT_TRUE(IsLogLine(log[1], kFirst)) << log[1];
  velmora->Key("Up");
  EXPECT_EQ(velmora->CopyFocusedText(), kFirst);
  EXPECT_TRUE(std::filesystem::is_directory(app.Path() / "history"));
}

// What is offered is only taken with Tab or a click; waiting, Esc or Enter changes nothing.
TEST_F(CommandLineDesktopTest, TabOrAClickTakesAnOfferedWord) {
  auto velmora = OpenHistoryPage();
  ASSERT_TRUE(velmora);
  velmora->ReplaceText(kCommandEdit, "click element that inner");
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }));  // the offers
  EXPECT_EQ(velmora->CopyFocusedText(), "click element that inner");
  // Esc closes the offers, not the window.
  velmora->Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() == 1; }));
  EXPECT_TRUE(velmora->Running());
  EXPECT_EQ(velmora->CopyFocusedText(), "click element that inner");
  // Enter runs the line as it stands, offers or not.
  velmora->Key("End");  // the copy selected the whole line
  velmora->Type("H");
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }));
  velmora->Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return app.LogLines().size() >= 2; }));
  EXPECT_TRUE(IsLogLine(app.LogLines()[0], "click element that innerH"));

  velmora->ReplaceText(kCommandEdit, "click element that i");
  velmora->Key("Tab");  // the first offer: id
  velmora->Type("= ");
  velmora->Type("first");
  EXPECT_EQ(velmora->CopyFocusedText(), kFirst);
  velmora->Key("Return");
  EXPECT_TRUE(WaitForClicks("first", 1));

  // The one offer for "h" after a property is "have", in the first row under the line.
  velmora->ReplaceText(kCommandEdit, "click element that id h");
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }));
  velmora->Click({kCommandEdit.x, kCommandEdit.y + 24});
  EXPECT_EQ(velmora->CopyText(kCommandEdit), "click element that id have ");
}

// With the offers open, a click elsewhere puts the focus where it landed; Tab with nothing to
// take leaves the focus in the command line.
TEST_F(CommandLineDesktopTest, AClickOutsideTheOffersFocusesWhereItLandedAndTabStaysPut) {
  auto velmora = OpenHistoryPage();
  ASSERT_TRUE(velmora);
  velmora->ReplaceText(kCommandEdit, "click element that inner");
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }));  // the offers
  velmora->Click(kAddressEdit);
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() == 1; }));
  velmora->Key("ctrl+a");
  velmora->Type("typed");
  EXPECT_EQ(velmora->CopyFocusedText(), "typed");
  EXPECT_EQ(velmora->CopyText(kCommandEdit), "click element that inner");
  EXPECT_EQ(velmora->CopyText(kAddressEdit), "typed");

  velmora->ReplaceText(kCommandEdit, "zzz");
  velmora->Key("Tab");
  velmora->Type("w");
  EXPECT_EQ(velmora->CopyFocusedText(), "zzzw");
  EXPECT_TRUE(app.LogLines().empty());
}

TEST_F(CommandLineDesktopTest, HelpAndTheHelpWindowExplainTheLanguage) {
  const ToolResult help = RunTool({app.Binary().string(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.ends_with("\n" + CommandLanguageSummary())) << help.out;

  auto velmora = Open(server.FixtureUrl("desktop_panes.html"));
  ASSERT_TRUE(velmora);
  velmora->ClickMenuButton();
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }));
  velmora->Key("h");  // 命令说明(_H)...
  ASSERT_TRUE(velmora->FocusWindowTitled("命令说明"));
  EXPECT_EQ(velmora->CopyWithKeys({"ctrl+a", "ctrl+c"}), CommandHelpText());
}

}  // namespace
}  // namespace desktop
