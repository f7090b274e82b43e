// The real window: its address line, new-window requests, the command line with the log, the
// right-click inspector, and the ways it closes with the login cookie. Pages come from the test
// server; what happened is read from its request log, from the screen, from the panes (through
// the clipboard) and from velmora's files.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "engine/vocabulary.h"
#include "tests/desktop_support.h"

namespace desktop {
namespace {

constexpr Point kBrowserMiddle{365, 240};

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

class WindowDesktopTest : public DesktopTest {};

TEST_F(WindowDesktopTest, OpensOnTheStartAddressWithTheFocusInTheAddressEdit) {
  const std::string start = server.FixtureUrl("desktop_panes.html");
  auto velmora = Open(start);
  ASSERT_TRUE(velmora);
  EXPECT_TRUE(server.WaitForRequest("/fixtures/desktop_panes.html"));
  EXPECT_TRUE(velmora->WaitForColourBounds(kMagenta, kBrowserAtStart));

  // The focused control holds the start address, and keys typed without a click land there.
  EXPECT_EQ(velmora->CopyFocusedText(), start);
  velmora->Type("typed-without-a-click");
  EXPECT_EQ(velmora->CopyText(kAddressEdit), "typed-without-a-click");
  EXPECT_EQ(velmora->VisibleWindowCount(), 1);
}

// GOTO and Enter in the address edit both load what was typed there; neither closes the window.
TEST_F(WindowDesktopTest, GotoAndEnterLoadTheTypedAddress) {
  auto velmora = Open(server.FixtureUrl("desktop_panes.html"));
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, kBrowserAtStart));

  velmora->ReplaceText(kAddressEdit, server.FixtureUrl("desktop_other.html"));
  velmora->Click(kGotoButton);
  EXPECT_TRUE(server.WaitForRequest("/fixtures/desktop_other.html"));
  EXPECT_TRUE(velmora->WaitForColourBounds(kCyan, kBrowserAtStart));

  velmora->ReplaceText(kAddressEdit, server.FixtureUrl("desktop_popups.html"));
  velmora->Key("Return");
  EXPECT_TRUE(server.WaitForRequest("/fixtures/desktop_popups.html"));
  EXPECT_TRUE(velmora->WaitForColourBounds(kYellow, kBrowserAtStart));
  EXPECT_TRUE(velmora->Running());
  EXPECT_EQ(velmora->VisibleWindowCount(), 1);
}

// A link with a target of its own and window.open both load into the one view, and the address
// edit shows the address of the window that was asked for.
TEST_F(WindowDesktopTest, NewWindowRequestsLoadIntoTheOneView) {
  struct Case {
    const char* how;
    Point click;
    const char* page;
    uint32_t colour;
  };
  const Case cases[] = {
      {"target=_blank link",
       {kBrowserAtStart.left + 40, kBrowserMiddle.y},
       "desktop_other.html",
       kCyan},
      {"window.open",
       {kBrowserAtStart.right - 40, kBrowserMiddle.y},
       "desktop_panes.html",
       kMagenta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CTestServer pages;
    ASSERT_FALSE(pages.BaseUrl().empty());
    auto velmora = Open(pages.FixtureUrl("desktop_popups.html"));
    ASSERT_TRUE(velmora);
    ASSERT_TRUE(velmora->WaitForColourBounds(kYellow, kBrowserAtStart));

    velmora->Click(c.click);
    EXPECT_TRUE(pages.WaitForRequest(std::string("/fixtures/") + c.page));
    EXPECT_TRUE(velmora->WaitForColourBounds(c.colour, kBrowserAtStart));
    EXPECT_EQ(velmora->CopyText(kAddressEdit), pages.FixtureUrl(c.page));
    EXPECT_EQ(velmora->VisibleWindowCount(), 1);
  }
}

// A command run with the execute button or with Enter goes to the log pane (newest line on
// top) and to the end of the daily file, followed by its outcome.
TEST_F(WindowDesktopTest, CommandsAndTheirOutcomesAreLogged) {
  struct Case {
    const char* page;  // the start address, below the server's base
    std::string command;
    bool withEnter;
    std::string outcome;
  };
  const Case cases[] = {
      {"fixtures/desktop_panes.html", "click element that className = desktop-probe", false,
       "Element clicked"},
      {"fixtures/desktop_panes.html", "click element that className = no-such-class", true,
       "Element not found"},
      // An answer that does not come while the test runs: the page stays loading.
      {"slow?ms=600000", "click element that className = desktop-probe", true, "Explorer is busy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + (c.withEnter ? " with Enter" : " with the button"));
    CTestServer pages;
    CAppDir dir;
    ASSERT_FALSE(pages.BaseUrl().empty());
    auto velmora = Open(pages.BaseUrl() + c.page, dir);
    ASSERT_TRUE(velmora);
    if (c.outcome != "Explorer is busy") {
      ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, kBrowserAtStart));
    }

    velmora->ReplaceText(kCommandEdit, c.command);
    if (c.withEnter) {
      velmora->Key("Return");
    } else {
      velmora->Click(kExecuteButton);
    }
    ASSERT_TRUE(WaitUntil([&] { return dir.LogLines().size() >= 2; }));
    const std::vector<std::string> file = dir.LogLines();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_TRUE(IsLogLine(file[0], c.command)) << file[0];
    EXPECT_TRUE(IsLogLine(file[1], c.outcome)) << file[1];

    const std::string pane = velmora->CopyText(kLogPane);
    const std::vector<std::string> lines = SplitCrLf(pane);
    ASSERT_EQ(lines.size(), 2u) << pane;
    EXPECT_TRUE(IsLogLine(lines[0], c.outcome)) << lines[0];
    EXPECT_TRUE(IsLogLine(lines[1], c.command)) << lines[1];
    EXPECT_TRUE(pane.ends_with("\r\n"));
    EXPECT_TRUE(velmora->Running());
    // The probe's click handler goes to the other page.
    if (c.outcome == "Element clicked") {
      EXPECT_TRUE(pages.WaitForRequest("/fixtures/desktop_other.html"));
    }
  }
}

// The two panes are edits of their own: they take the pointer and keys like any edit, and what
// the user typed into the log pane stays below the lines logged after it.
TEST_F(WindowDesktopTest, ThePanesTakeTypedTextAndTheLogKeepsItBelowNewLines) {
  auto velmora = Open(server.FixtureUrl("desktop_panes.html"));
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, kBrowserAtStart));

  // Each pane gets its own text before either is read, so that keys which all went to one
  // control cannot pass for both.
  velmora->ReplaceText(kInfoPane, "typed into the information pane");
  velmora->ReplaceText(kLogPane, "typed into the log pane");
  const std::string command = "click element that id = absent";
  velmora->ReplaceText(kCommandEdit, command);
  velmora->Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return app.LogLines().size() >= 2; }));

  EXPECT_EQ(velmora->CopyText(kInfoPane), "typed into the information pane");
  const std::string log = velmora->CopyText(kLogPane);
  const std::vector<std::string> lines = SplitCrLf(log);
  ASSERT_EQ(lines.size(), 3u) << log;
  EXPECT_TRUE(IsLogLine(lines[0], "Element not found")) << lines[0];
  EXPECT_TRUE(IsLogLine(lines[1], command)) << lines[1];
  EXPECT_EQ(lines[2], "typed into the log pane");
}

// A right-button press over the page shows the properties of the element under the
// pointer in the information pane, and the page never gets that press.
TEST_F(WindowDesktopTest, RightClickShowsTheElementUnderThePointer) {
  auto velmora = Open(server.FixtureUrl("desktop_panes.html"));
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, kBrowserAtStart));

  velmora->Click(kBrowserMiddle, 3);
  const std::string info = velmora->CopyText(kInfoPane);
  const std::vector<std::string> lines = SplitCrLf(info);
  ASSERT_EQ(lines.size(), kPropertyFields.size()) << info;
  EXPECT_TRUE(info.ends_with("\r\n"));
  // One line a property, in the table's order; the outerHTML line begins with the tag.
  const std::string expected[] = {"id[probe]",        "className[desktop-probe]",
                                  "title[the probe]", "tagName[DIV]",
                                  "innerText[]",      "outerText[]",
                                  "innerHTML[]",      "outerHTML[<div id=\"probe\"",
                                  "value[]"};
  ASSERT_EQ(std::size(expected), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (kPropertyFields[i].name == "outerHTML") {
      EXPECT_TRUE(lines[i].starts_with(expected[i])) << lines[i];
    } else {
      EXPECT_EQ(lines[i], expected[i]);
    }
  }

  // Anything the page sends after the press comes after what the press would have sent.
  velmora->ReplaceText(kAddressEdit, server.FixtureUrl("desktop_other.html"));
  velmora->Click(kGotoButton);
  ASSERT_TRUE(server.WaitForRequest("/fixtures/desktop_other.html"));
  EXPECT_FALSE(server.Requested("/fixtures/desktop_right_press_reached_page"));
  EXPECT_EQ(velmora->VisibleWindowCount(), 1) << "a context menu opened";
}

// A right-button press that finds no element (the page still loading, or the pointer over a
// pane) leaves the information pane as it was and goes on to the window under the pointer,
// which opens its own context menu: WebKit's over the page, the text view's over a pane. A pane
// that took the place of a collapsed browser is such a pane: the hidden view answers nothing.
TEST_F(WindowDesktopTest, RightClickThatFindsNoElementReachesTheWindowBelow) {
  struct Case {
    const char* where;
    bool loading;
    Point press;
    std::optional<std::pair<Point, Point>> collapse;  // a strip dragged before the press
  };
  const Case cases[] = {
      {"over the page while the next one loads", true, kBrowserMiddle, std::nullopt},
      {"over the log pane", false, kLogPane, std::nullopt},
      {"over the log pane where the collapsed browser was", false, kBrowserMiddle,
       std::pair{Point{300, 178}, Point{300, 295}}},
      {"over the information pane where the collapsed browser was", false, kBrowserMiddle,
       std::pair{Point{244, 240}, Point{470, 240}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    CTestServer pages;
    ASSERT_FALSE(pages.BaseUrl().empty());
    // A profile of its own: the end of the case before (a signal, which closes as the close box
    // does) saved its collapsed strips.
    CAppDir dir;
    auto velmora = Open(pages.FixtureUrl("desktop_loading.html"), dir);
    ASSERT_TRUE(velmora);
    ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, kBrowserAtStart));
    velmora->ReplaceText(kInfoPane, "kept");
    if (c.loading) {
      // The page's own link: it stays and takes the pointer until the slow page arrives.
      velmora->Click(kBrowserMiddle);
      ASSERT_TRUE(pages.WaitForRequest("/slow"));
    }
    if (c.collapse) {
      velmora->Drag(c.collapse->first, c.collapse->second);
      ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, std::nullopt));
    }

    velmora->Click(c.press, 3);
    ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }))
        << "no context menu opened";
    if (c.loading) {
      EXPECT_TRUE(pages.WaitForRequest("/fixtures/desktop_right_press_reached_page"));
    }
    velmora->Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() == 1; }));
    EXPECT_EQ(velmora->CopyText(kInfoPane), "kept");
    EXPECT_TRUE(velmora->Running());
  }
}

// While the modal about box is open, a right-button press on the main window inspects nothing.
TEST_F(WindowDesktopTest, RightClickUnderTheAboutBoxChangesNothing) {
  auto velmora = Open(server.FixtureUrl("desktop_panes.html"));
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(velmora->WaitForColourBounds(kMagenta, kBrowserAtStart));
  velmora->ReplaceText(kInfoPane, "kept");

  velmora->ClickMenuButton();
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }));
  velmora->Key("a");  // 关于 Velmora(_A)...
  ASSERT_TRUE(velmora->FocusWindowTitled("关于 Velmora"));
  // A corner of the browser that the box, centred on the window, leaves free.
  velmora->Click({kBrowserAtStart.right - 12, kBrowserAtStart.bottom - 12}, 3);
  velmora->Key("Return");  // the box's OK
  ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() == 1; }));
  EXPECT_EQ(velmora->CopyText(kInfoPane), "kept");
}

// A page that cannot be loaded says why in the log: the address and the reason.
TEST_F(WindowDesktopTest, AFailedLoadIsLoggedWithItsAddressAndReason) {
  // A port that was just free: nobody listens there, so the connection is refused.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  close(probe);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

  auto velmora = Open(url);
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(WaitUntil([&] { return !app.LogLines().empty(); }));
  const std::vector<std::string> lines = app.LogLines();
  ASSERT_EQ(lines.size(), 1u);
  std::optional<LogLine> line = ParseLogLine(lines[0]);
  ASSERT_TRUE(line) << lines[0];
  const std::string prefix = "Load failed: " + url + ": ";
  EXPECT_TRUE(line->message.starts_with(prefix)) << line->message;
  EXPECT_GT(line->message.size(), prefix.size()) << "no reason given";
}

// Each way of closing saves the login cookie of the start address, readable by its owner only;
// the next run sends it with its first request. Enter in the command line closes nothing.
TEST_F(WindowDesktopTest, ClosingSavesTheLoginForTheNextRun) {
  struct Case {
    const char* how;
    std::function<void(CVelmora&)> close;
  };
  const Case cases[] = {
      {"Esc", [](CVelmora& v) { v.Key("Escape"); }},
      {"the close box", [](CVelmora& v) { v.ClickCloseBox(); }},
      {"the menu's close item",
       [](CVelmora& v) {
         v.ClickMenuButton();
         ASSERT_TRUE(WaitUntil([&] { return v.VisibleWindowCount() > 1; }));
         v.Key("c");  // the item's mnemonic
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CTestServer game;
    CAppDir dir;
    ASSERT_FALSE(game.BaseUrl().empty());
    {
      auto velmora = Open(game.BaseUrl(), dir);
      ASSERT_TRUE(velmora);
      ASSERT_TRUE(game.WaitForRequest("/login"));
      ASSERT_TRUE(LogInWithCommands(*velmora, dir.Path(), game, "desk"));
      ASSERT_TRUE(velmora->Running());
      c.close(*velmora);
      EXPECT_EQ(velmora->WaitForExit(), 0);
    }
    const std::string cookie = ReadFile(dir.CookieFile());
    EXPECT_TRUE(cookie.starts_with("velmora_session=")) << cookie;
    EXPECT_FALSE(cookie.ends_with("\n"));
    struct stat st {};
    ASSERT_EQ(stat(dir.CookieFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const size_t before = game.Requests().size();
    auto again = Open(game.BaseUrl(), dir);
    ASSERT_TRUE(again);
    ASSERT_TRUE(WaitUntil([&] { return game.Requests().size() > before; }));
    const Request first = game.Requests()[before];
    EXPECT_EQ(first.path, "/");
    EXPECT_EQ(first.cookie, cookie);
  }
}

// The login is on disk as soon as the store has it, so a velmora that is killed keeps it too.
TEST_F(WindowDesktopTest, TheLoginIsSavedWhenTheStoreChanges) {
  auto velmora = Open(server.BaseUrl());
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(server.WaitForRequest("/login"));
  ASSERT_TRUE(LogInWithCommands(*velmora, app.Path(), server, "desk"));
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(app.CookieFile()).starts_with("velmora_session="); }))
      << ReadFile(app.CookieFile());
  kill(velmora->Pid(), SIGKILL);
  EXPECT_EQ(velmora->WaitForExit(), 128 + SIGKILL);
  EXPECT_TRUE(ReadFile(app.CookieFile()).starts_with("velmora_session="));
  struct stat st {};
  ASSERT_EQ(stat(app.CookieFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The windows that are only read, 命令说明 and 录制, close with Esc or Ctrl+W as with their close
// box; the main window stays.
TEST_F(WindowDesktopTest, TheHelpAndRecordWindowsCloseWithEscOrCtrlW) {
  auto velmora = Open(server.FixtureUrl("desktop_panes.html"));
  ASSERT_TRUE(velmora);
  auto fromMenu = [&](const std::string& mnemonic) {
    velmora->ClickMenuButton();
    ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() > 1; }));
    velmora->Key(mnemonic);
  };
  const std::string recordTitle = "录制 - " + (app.Path() / "record.txt").string();
  for (const std::string key : {"Escape", "ctrl+w"}) {
    SCOPED_TRACE(key);
    fromMenu("h");  // 命令说明(_H)...
    ASSERT_TRUE(velmora->FocusWindowTitled("命令说明"));
    velmora->Key(key);
    EXPECT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() == 1; }));

    fromMenu("r");  // 录制(_R): on, with its window
    ASSERT_TRUE(velmora->FocusWindowTitled(recordTitle));
    velmora->Key(key);
    EXPECT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() == 1; }));
    ASSERT_TRUE(velmora->Focus());
    fromMenu("r");  // off again
    ASSERT_TRUE(WaitUntil([&] { return velmora->VisibleWindowCount() == 1; }));
    EXPECT_TRUE(velmora->Running());
  }
}

}  // namespace
}  // namespace desktop
