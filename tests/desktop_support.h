#pragma once

// Drives the real velmora window under an X server (Xvfb): starts the test server and velmora as
// child processes, sends real pointer and key events with xdotool, and reads back what the window
// shows (pixels, pane texts through the clipboard) and what it writes (log files, cookie file).
//
// Every object cleans up in its destructor: children are stopped and reaped, temporary
// directories removed. Children also die with the test process if it crashes.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/child_windows.h"
#include "testing/test_support.h"

namespace desktop {

using Millis = std::chrono::milliseconds;

// How long a wait may last before it gives up. Only there to stop a broken run from hanging:
// nothing is asserted about how long anything takes.
constexpr Millis kPatience{30000};

// Polls condition until it holds or limit has passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition, Millis limit = kPatience);

// The main window's client area at start and the places of its controls, in client coordinates.
// It is the template's size, which every CAppDir's profile remembers from a saved settings file
// (a first run opens at kFirstRunWidth x kFirstRunHeight instead).
constexpr int kClientWidth = 483;
constexpr int kClientHeight = 299;
constexpr int kFirstRunWidth = 1200;
constexpr int kFirstRunHeight = 800;
constexpr int kTopBand = 52;
constexpr int kStrip = 6;
struct Point {
  int x = 0, y = 0;
};
constexpr Point kAddressEdit{40, 11};
constexpr Point kGotoButton{454, 11};
constexpr Point kExecuteButton{454, 34};
constexpr Point kCommandEdit{40, 34};
constexpr Point kInfoPane{100, 150};
constexpr Point kLogPane{320, 110};
// The browser where the template puts it: right of the vertical strip at 241, below the
// horizontal strip at 175 (the middles of 483 and of 299 - 52).
constexpr Rect kBrowserAtStart{247, 181, kClientWidth, kClientHeight};

// The fixture pages paint the whole browser in a colour of their own.
constexpr uint32_t kMagenta = 0xFF00FF;  // desktop_panes.html
constexpr uint32_t kCyan = 0x00FFFF;     // desktop_other.html
constexpr uint32_t kYellow = 0xFFFF00;   // desktop_popups.html

// A child process. The destructor stops it (SIGTERM, then SIGKILL) and reaps it.
class CChild {
 public:
  struct Io {
    std::filesystem::path workDir = {};     // empty: the test's own
    bool pipeStdout = false;                // readable through StdoutFd()
    std::filesystem::path outputFile = {};  // standard error, and standard output unless piped;
                                            // empty: discarded
  };
  CChild(const std::vector<std::string>& argv, const Io& io);
  ~CChild();
  CChild(const CChild&) = delete;
  CChild& operator=(const CChild&) = delete;

  pid_t Pid() const { return m_pid; }
  int StdoutFd() const { return m_stdout; }
  bool Running();
  // The exit status once the child has ended within limit (128 + signal for a killed child).
  std::optional<int> WaitForExit(Millis limit = kPatience);
  void Stop();

 private:
  pid_t m_pid = -1;
  int m_stdout = -1;
  std::optional<int> m_status;
};

// What a short-lived tool printed and how it ended.
struct ToolResult {
  int status = -1;
  std::string out;
};
// Runs a tool to its end (killed after limit) and collects its standard output. Its standard
// error goes to errorFile, or is discarded when that is empty.
ToolResult RunTool(const std::vector<std::string>& argv, Millis limit = Millis{10000},
                   const std::filesystem::path& errorFile = {});

// The lines of text, each ended by "\n" (a last line without its end is left out).
std::vector<std::string> SplitLines(const std::string& text);
// The lines of a text file, or none when it cannot be read.
std::vector<std::string> ReadLines(const std::filesystem::path& file);
std::string ReadFile(const std::filesystem::path& file);
// The lines of all daily log files in dir, oldest file first.
std::vector<std::string> LogLinesIn(const std::filesystem::path& dir);

// One line of the activity log, "HH:MM:SS<tab>message": the time as seconds since midnight.
struct LogLine {
  int seconds = 0;
  std::string message;
};
std::optional<LogLine> ParseLogLine(const std::string& line);
// True when line is a well-formed log line of exactly that message.
bool IsLogLine(const std::string& line, const std::string& message);

// One request as the test server logged it.
struct Request {
  std::string method, path, cookie;
};

// velmora-testserver serving the fixture pages under /fixtures/ and the demo game at "/".
class CTestServer {
 public:
  CTestServer();
  const std::string& BaseUrl() const { return m_baseUrl; }
  std::string FixtureUrl(const std::string& name) const { return m_baseUrl + "fixtures/" + name; }
  std::vector<Request> Requests() const;
  // The first logged request for path, waiting for it to arrive.
  std::optional<Request> WaitForRequest(const std::string& path) const;
  bool Requested(const std::string& path) const;

 private:
  CTempDir m_dir;
  std::filesystem::path m_log;
  std::unique_ptr<CChild> m_process;
  std::string m_baseUrl;
};

// A copy of the velmora binary in a directory of its own, so that its log files and cookie file
// land there and nowhere else. One directory can serve several runs in a row. Its profile starts
// with a settings file of a window of kClientWidth x kClientHeight with the strips in the
// middles, as the template lays them out.
class CAppDir {
 public:
  CAppDir();
  const std::filesystem::path& Path() const { return m_dir.Path(); }
  std::filesystem::path Binary() const { return Path() / "velmora"; }
  std::filesystem::path CookieFile() const { return Path() / "cookie"; }
  std::filesystem::path SettingsFile() const { return Path() / "settings"; }
  std::vector<std::string> LogLines() const { return LogLinesIn(Path()); }
  // Whether one of the log lines holds message.
  bool HasLogLine(const std::string& message) const;

 private:
  CTempDir m_dir;
};

// A running velmora and its main window. Coordinates are the window's client coordinates.
class CVelmora {
 public:
  CVelmora(const CAppDir& dir, const std::vector<std::string>& args);
  // Shows the screen and velmora's error output when the test has failed; stops velmora.
  ~CVelmora();

  // Finds the window (titled "Velmora", or "Velmora - NAME" on the profile NAME), learns where
  // its client area of the given size lies and gives it the keyboard focus. False when no window
  // showed up.
  bool WaitForWindow(int clientWidth = kClientWidth, int clientHeight = kClientHeight);
  // Gives the keyboard focus back to the main window.
  bool Focus() { return GiveFocus(m_window); }
  // Waits for a visible window of velmora titled exactly title (another than the main window)
  // and gives it the keyboard focus; keys then go there. False when none showed up.
  bool FocusWindowTitled(const std::string& title);
  pid_t Pid() const { return m_process.Pid(); }
  bool Running() { return m_process.Running(); }
  std::optional<int> WaitForExit(Millis limit = kPatience) { return m_process.WaitForExit(limit); }
  // Visible top-level windows of the process.
  int VisibleWindowCount();

  // Pointer and keys.
  void MoveTo(Point p);
  void Click(Point p, int button = 1);
  void Drag(Point from, Point to);
  void Key(const std::string& keys);  // xdotool key names, e.g. "Escape", "ctrl+a"
  void Type(const std::string& text);
  // Clicks at p, selects everything there and types text over it.
  void ReplaceText(Point p, const std::string& text);
  // The text of the control at p: click, select all, copy, read the clipboard. Empty when
  // nothing was copied.
  std::string CopyText(Point p);
  // The same for the control that has the keyboard focus.
  std::string CopyFocusedText();
  // What the keys (xdotool key names, pressed one after another) put on the clipboard; empty
  // when they copied nothing.
  std::string CopyWithKeys(const std::vector<std::string>& keys);

  // The header bar: the close box and the primary menu button, in window coordinates.
  void ClickCloseBox();
  void ClickMenuButton();

  // Sets the size of the client area.
  void ResizeClient(int width, int height);
  // The smallest rectangle holding every pixel of colour rgb (0xRRGGBB) in the client area
  // (width × height from the client origin); none when there is no such pixel.
  std::optional<Rect> ColourBounds(uint32_t rgb, int width = kClientWidth,
                                   int height = kClientHeight);
  // The colour of one pixel of the client area.
  uint32_t PixelAt(Point p);
  // Waits until the client area shows colour rgb exactly in rect (none: nowhere).
  bool WaitForColourBounds(uint32_t rgb, const std::optional<Rect>& rect, int width = kClientWidth,
                           int height = kClientHeight);

 private:
  // The X window id of a visible window of velmora titled exactly title; empty when none
  // showed up before velmora ended or the patience ran out.
  std::string WaitForWindowTitled(const std::string& title);
  bool GiveFocus(const std::string& window);
  Point ToScreen(Point client) const;
  void MovePointer(Point screen);

  CChild m_process;
  std::filesystem::path m_dir;
  const std::string m_title;  // of the main window
  std::string m_window;       // X window id, decimal
  Point m_windowOrigin;       // screen position of the X window
  Point m_clientOrigin;       // client area, in X window coordinates
  Rect m_frame;               // the drawn frame inside the X window (the rest is shadow margin)
  Point m_chrome;             // how much larger the X window is than the client area
  int m_clipboardRound = 0;
};

// Types command into the command line and runs it with Enter, again for as long as its outcome in
// the log files of logDir is "Explorer is busy" (the page still loading, which a loaded machine
// makes likely). True once it has run.
bool RunCommandWhenThePageTakesIt(CVelmora& velmora, const std::filesystem::path& logDir,
                                  const std::string& command);

// Logs in on the demo game's login page, which velmora shows, the way a user of the tool would:
// with commands, each run when the page takes it (the log files are in logDir). True once the
// game has seen a request with that player's session.
bool LogInWithCommands(CVelmora& velmora, const std::filesystem::path& logDir,
                       const CTestServer& game, const std::string& player);

// Notices top-level windows created on the display from its construction on, by anyone.
class CWindowCreationWatch {
 public:
  CWindowCreationWatch();
  ~CWindowCreationWatch();
  CWindowCreationWatch(const CWindowCreationWatch&) = delete;
  CWindowCreationWatch& operator=(const CWindowCreationWatch&) = delete;
  // The number of windows created so far.
  int Created();

 private:
  struct Connection;
  std::unique_ptr<Connection> m_x;
  int m_created = 0;
};

// Saves a picture of the whole screen (for a look at a failure).
void SaveScreenshot(const std::filesystem::path& file);

// A test with a display, a fresh test server and a fresh directory for velmora.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Starts velmora on url in app and waits for its window; none when it did not show up.
  std::unique_ptr<CVelmora> Open(const std::string& url, const CAppDir& dir);
  std::unique_ptr<CVelmora> Open(const std::string& url) { return Open(url, app); }

  CTestServer server;
  CAppDir app;
};

}  // namespace desktop
