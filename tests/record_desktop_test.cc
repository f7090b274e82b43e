// The recorder of the real window: what the user does on a page with the real pointer and keys
// becomes a file of command lines, which a later start runs with --script on a fresh copy of the
// page; the page sees the same in both runs. What the page saw is read from the beacons it sends
// to the test server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/desktop_support.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPale = 0xFFFF80;  // the background of desktop_record.html

// The controls of desktop_record.html as the browser shows them at start, in client coordinates.
constexpr Point kFirst{kBrowserAtStart.left + 50, kBrowserAtStart.top + 25};
constexpr Point kSecond{kBrowserAtStart.left + 150, kBrowserAtStart.top + 25};
constexpr Point kCity{kBrowserAtStart.left + 60, kBrowserAtStart.top + 62};
constexpr Point kName{kBrowserAtStart.left + 80, kBrowserAtStart.top + 94};

// The page's story after both clicks (button, choice, value), as its last beacon names it.
constexpr char kStory[] = "/fixtures/seen/First:0:|Second:2:hello world";

int TimesRequested(const CTestServer& server, const std::string& path) {
  const std::vector<Request> requests = server.Requests();
  return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                        [&](const Request& r) { return r.path == path; }));
}

std::string Paths(const CTestServer& server) {
  std::string text = "requests:\n";
  for (const Request& request : server.Requests()) text += request.path + "\n";
  return text;
}

class RecordDesktopTest : public DesktopTest {};

TEST_F(RecordDesktopTest, ARecordedSessionReplaysTheSameOnAFreshPage) {
  const fs::path file = app.Path() / "recorded.txt";
  const std::string url = server.FixtureUrl("desktop_record.html");
  {
    CVelmora velmora(app, {"--start-url", url, "--record", file.string()});
    ASSERT_TRUE(velmora.WaitForWindow());
    ASSERT_TRUE(velmora.WaitForColourBounds(kPale, kBrowserAtStart));
    velmora.Click(kFirst);
    // The list's choice with the keys, in the list that the click opens.
    velmora.Click(kCity);
    velmora.Key("Down");
    velmora.Key("Down");
    velmora.Key("Return");
    velmora.Click(kName);
    velmora.Type("hello");
    velmora.Key("Return");  // may submit a form: the value so far is done
    velmora.Type(" world");
    velmora.Click(kSecond);  // takes the focus away from the input
    ASSERT_TRUE(server.WaitForRequest(kStory)) << Paths(server);
    velmora.Key("Escape");
    EXPECT_EQ(velmora.WaitForExit(), 0);
  }
  const std::vector<std::string> expected = {
      // Alone by its text, rather than the first of its class.
      "click element that className = btn AND innerText = First",
      "select 2 element that id = city",
      "click element that id = name",
      "set element = [hello] that id = name",
      "press Enter element that id = name",
      "set element = [hello world] that id = name",
      "click element that className = btn AND innerText = Second",
  };
  EXPECT_TRUE(app.HasLogLine("Recording into " + file.string()));
  EXPECT_EQ(ReadLines(file), expected);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  CAppDir fresh;
  CVelmora replay(fresh, {"--start-url", url, "--script", file.string(), "--exit-when-done"});
  EXPECT_EQ(replay.WaitForExit(), 0);
  EXPECT_TRUE(WaitUntil([&] { return TimesRequested(server, kStory) == 2; })) << Paths(server);
  EXPECT_EQ(TimesRequested(server, "/fixtures/seen/First:0:"), 2) << Paths(server);
}

// A session across a frame of another origin nested in a frame of this one: the lines of the
// elements inside it come after the frame lines that lead there, and "frame top" leads back to the
// top document's button; the replay on a fresh profile clicks and types the same.
TEST_F(RecordDesktopTest, ASessionAcrossFramesReplaysTheSameClicks) {
  constexpr uint32_t kCyan = 0x00FFFF;  // the page in the inner frame
  const Point browser{kBrowserAtStart.left, kBrowserAtStart.top};
  const Point topButton{browser.x + 30, browser.y + 17};
  const Point field{browser.x + 110, browser.y + 25};
  const Point innerButton{browser.x + 100, browser.y + 56};
  const fs::path file = app.Path() / "recorded.txt";
  const std::string url = server.FixtureUrl("desktop_record_frames.html");
  {
    CVelmora velmora(app, {"--start-url", url, "--record", file.string()});
    ASSERT_TRUE(velmora.WaitForWindow());
    ASSERT_TRUE(WaitUntil([&] {
      return velmora.PixelAt({browser.x + 185, browser.y + 80}) == kCyan;
    }));
    velmora.Click(topButton);
    ASSERT_TRUE(server.WaitForRequest("/fixtures/seen/top-1")) << Paths(server);
    velmora.Click(field);
    velmora.Type("abc");
    velmora.Click(innerButton);  // takes the field's text first
    ASSERT_TRUE(server.WaitForRequest("/fixtures/seen/inner-abc")) << Paths(server);
    velmora.Click(topButton);
    ASSERT_TRUE(server.WaitForRequest("/fixtures/seen/top-2")) << Paths(server);
    velmora.Key("Escape");
    EXPECT_EQ(velmora.WaitForExit(), 0);
  }
  const std::vector<std::string> expected = {
      "click element that id = top-btn",
      "frame that tagName = IFRAME",
      "frame that tagName = IFRAME",
      "click element that id = field",
      "set element = [abc] that id = field",
      "click element that id = inner-btn",
      "frame top",
      "click element that id = top-btn",
  };
  EXPECT_EQ(ReadLines(file), expected) << ::testing::PrintToString(app.LogLines());

  CAppDir fresh;
  CVelmora replay(fresh, {"--start-url", url, "--script", file.string(), "--exit-when-done"});
  EXPECT_EQ(replay.WaitForExit(), 0);
  for (const char* seen :
       {"/fixtures/seen/top-1", "/fixtures/seen/inner-abc", "/fixtures/seen/top-2"}) {
    EXPECT_TRUE(WaitUntil([&] { return TimesRequested(server, seen) == 2; })) << seen << "\n"
                                                                              << Paths(server);
  }
}

// Text typed into a text area or an editable element is recorded as "fill"; a key that no line
// presses and a drag are told in the log.
TEST_F(RecordDesktopTest, TextAreasAreFilledAndOtherKeysAndDragsAreTold) {
  const fs::path file = app.Path() / "recorded.txt";
  {
    CVelmora velmora(app, {"--start-url", server.FixtureUrl("desktop_record_text.html"), "--record",
                           file.string()});
    ASSERT_TRUE(velmora.WaitForWindow());
    ASSERT_TRUE(velmora.WaitForColourBounds(kPale, kBrowserAtStart));
    velmora.Click(kName);  // the text area
    velmora.Type("tonight");
    velmora.Click(kCity);  // the editable element
    velmora.Type("note");
    velmora.Click(kFirst);  // the button
    velmora.Key("Left");
    ASSERT_TRUE(WaitUntil([&] { return app.HasLogLine("Action not recorded: key ArrowLeft"); }));
    velmora.Drag(kSecond, {kSecond.x + 60, kSecond.y + 120});  // the card
    ASSERT_TRUE(WaitUntil([&] { return app.HasLogLine("Action not recorded: a drag"); }));
    // The drag is told at its start; an Escape before its end would only cancel it.
    ASSERT_TRUE(WaitUntil([&] {
      return velmora.PixelAt({kSecond.x + 25, kSecond.y + 10}) == kCyan;
    }));
    velmora.Key("Escape");
    EXPECT_EQ(velmora.WaitForExit(), 0);
  }
  const std::vector<std::string> expected = {
      "click element that id = letter",
      "fill element = [tonight] that id = letter",
      "click element that id = pad",
      "fill element = [note] that id = pad",
      "click element that id = done",
      // The press that begins the drag is recorded as the click it may be.
      "click element that id = card",
  };
  EXPECT_EQ(ReadLines(file), expected) << ::testing::PrintToString(app.LogLines());
}

// The requests of the game's first page that carry player's session.
int LoggedInPages(const CTestServer& server, const std::string& player) {
  const std::vector<Request> requests = server.Requests();
  return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const Request& r) {
    return r.path == "/" && r.cookie.find("velmora_session=" + player) != std::string::npos;
  }));
}

// A login done with the keys alone (the name, Tab, the password, Enter) is recorded with the keys
// that the page acted on, and its replay on a fresh profile presses them as real keys: the form
// is submitted and the game's first page comes with the session.
TEST_F(RecordDesktopTest, AKeyboardLoginReplaysToTheLoggedInPage) {
  const fs::path file = app.Path() / "recorded.txt";
  const std::string url = server.FixtureUrl("desktop_login.html");
  {
    CVelmora velmora(app, {"--start-url", url, "--record", file.string()});
    ASSERT_TRUE(velmora.WaitForWindow());
    ASSERT_TRUE(velmora.WaitForColourBounds(kPale, kBrowserAtStart));
    velmora.Click(kName);  // the user name field, where desktop_record.html has its input
    velmora.Type("keyboarder");
    velmora.Key("Tab");
    velmora.Type("secret");
    velmora.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return LoggedInPages(server, "keyboarder") == 1; }))
        << Paths(server);
    velmora.Key("Escape");
    EXPECT_EQ(velmora.WaitForExit(), 0);
  }
  const std::vector<std::string> expected = {
      "click element that id = username",       "set element = [keyboarder] that id = username",
      "press Tab element that id = username",   "set element = [${password}] that id = password",
      "press Enter element that id = password",
  };
  EXPECT_EQ(ReadLines(file), expected);

  CAppDir fresh;
  CVelmora replay(fresh, {"--start-url", url, "--script", file.string(), "--var", "password=other",
                          "--exit-when-done"});
  EXPECT_EQ(replay.WaitForExit(), 0);
  EXPECT_TRUE(WaitUntil([&] { return LoggedInPages(server, "keyboarder") == 2; })) << Paths(server);
}

// What is typed into a password field is recorded as the variable ${password}, also when the
// page made the field a text field as it took the focus; the typed text is nowhere in the file.
TEST_F(RecordDesktopTest, APasswordFieldIsRecordedAsTheVariable) {
  const fs::path file = app.Path() / "recorded.txt";
  {
    CVelmora velmora(app, {"--start-url", server.FixtureUrl("desktop_record_password.html"),
                           "--record", file.string()});
    ASSERT_TRUE(velmora.WaitForWindow());
    ASSERT_TRUE(velmora.WaitForColourBounds(kPale, kBrowserAtStart));
    velmora.Click(kName);
    velmora.Type("topsecret");
    velmora.Click(kFirst);  // the button Go, where the first button of desktop_record.html is
    ASSERT_TRUE(server.WaitForRequest("/fixtures/seen/typed-9")) << Paths(server);
    velmora.Key("Escape");
    EXPECT_EQ(velmora.WaitForExit(), 0);
  }
  const std::vector<std::string> lines = ReadLines(file);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "set element = [${password}] that id = pin"),
            lines.end())
      << ReadFile(file);
  EXPECT_EQ(ReadFile(file).find("topsecret"), std::string::npos);
  for (const std::string& line : app.LogLines())
    EXPECT_EQ(line.find("topsecret"), std::string::npos) << line;
}

// 录制(_R) in the primary menu.
void ToggleRecording(CVelmora& velmora) {
  const int before = velmora.VisibleWindowCount();
  velmora.ClickMenuButton();
  ASSERT_TRUE(WaitUntil([&] { return velmora.VisibleWindowCount() > before; }));
  velmora.Key("r");
  ASSERT_TRUE(WaitUntil([&] { return velmora.VisibleWindowCount() <= before + 1; }));
}

// Without --record the switch records into record.txt in the profile; a file that cannot be
// written is told in the log pane and the switch stays off.
TEST_F(RecordDesktopTest, TheMenuSwitchRecordsIntoTheProfile) {
  const fs::path file = app.Path() / "record.txt";
  fs::create_directory(file);  // not a file that can be written
  auto velmora = Open(server.FixtureUrl("desktop_record.html"));
  ASSERT_TRUE(velmora);
  ASSERT_TRUE(velmora->WaitForColourBounds(kPale, kBrowserAtStart));

  ToggleRecording(*velmora);
  const std::string refused =
      "Cannot record: cannot write the record file " + file.string() + ": Is a directory";
  ASSERT_TRUE(WaitUntil([&] { return app.HasLogLine(refused); })) << ReadFile(file);
  velmora->Click(kFirst);

  fs::remove(file);
  ToggleRecording(*velmora);  // on: the switch was left off
  ASSERT_TRUE(WaitUntil([&] { return app.HasLogLine("Recording into " + file.string()); }));
  velmora->Click(kSecond);
  ASSERT_TRUE(server.WaitForRequest("/fixtures/seen/First:0:|Second:0:"));
  ToggleRecording(*velmora);  // off
  ASSERT_TRUE(WaitUntil([&] { return app.HasLogLine("Recording stopped"); }));
  velmora->Click(kFirst);
  ASSERT_TRUE(server.WaitForRequest("/fixtures/seen/First:0:|Second:0:|First:0:"));
  EXPECT_EQ(ReadLines(file),
            std::vector<std::string>{"click element that className = btn AND innerText = Second"});
}

TEST_F(RecordDesktopTest, ARecordFileThatCannotBeWrittenEndsTheStart) {
  const fs::path file = app.Path() / "no-such-dir" / "recorded.txt";
  const ToolResult result =
      RunTool({app.Binary().string(), "--start-url", server.FixtureUrl("desktop_record.html"),
               "--record", file.string()},
              Millis{10000}, app.Path() / "errors.txt");
  EXPECT_EQ(result.status, 2);
  const std::vector<std::string> errors = ReadLines(app.Path() / "errors.txt");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace desktop
