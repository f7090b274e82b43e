/*
 * Runs velmora and its helper tools as child processes and watches them from outside, through the
 * X display, the clipboard and the files they write. Every tool call goes through RunTool and so
 * through CChild, which forks, reads, reaps and kills. Nothing reports when velmora is done with
 * an input, so callers send an event and then poll with WaitUntil for its effect. WaitForWindow
 * has to succeed before pointer input or pixel reads, because it measures the offsets that
 * ToScreen and the header bar clicks add. The fixture builds the server and the directory first,
 * then checks them in SetUp.
 */
#include "tests/desktop_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

namespace desktop {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The condition is tested before the clock, so it runs at least once even with a limit of zero or
// less; RunTool relies on that for its last look at the exit status. A condition that itself takes
// long can overrun the limit, since the time is compared only between calls.
bool WaitUntil(const std::function<bool()>& condition, Millis limit) {
  const auto end = Clock::now() + limit;
  while (true) {
    if (condition()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(Millis{50});
  }
}

// --- child processes -------------------------------------------------------------------------

namespace {

// Follows the shell's convention: exit code 3 stays 3, while a child ended by SIGTERM (15) gives
// 143 and one ended by SIGKILL (9) gives 137.
int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(char* const* argv, const char* workDir, const char* outputFile,
                            int stdoutPipe, pid_t parent) {
  // The kernel sends this signal when the parent dies, which covers a test process that crashes
  // before its destructors run.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died between fork and prctl, no death signal will come any more. The child then
  // already has another parent, which this comparison notices.
  if (getppid() != parent) _exit(127);
  // A group of its own, so that Stop() also reaches the processes it starts.
  setpgid(0, 0);
  if (workDir[0] != '\0' && chdir(workDir) != 0) _exit(127);
  // Appending keeps the output of earlier runs when several runs share one directory. The file is
  // created readable and writable for its owner only.
  int output = outputFile[0] != '\0' ? open(outputFile, O_WRONLY | O_CREAT | O_APPEND, 0600)
                                     : open("/dev/null", O_WRONLY);
  int input = open("/dev/null", O_RDONLY);
  if (output < 0 || input < 0) _exit(127);
  dup2(input, 0);
  // dup2 leaves the new descriptor without the close-on-exec flag, so standard output survives the
  // exec while the pipe's own descriptors, opened with O_CLOEXEC, close themselves.
  dup2(stdoutPipe >= 0 ? stdoutPipe : output, 1);
  dup2(output, 2);
  // Searches PATH, so tools can be named simply "xdotool" or "xclip". It returns only on failure,
  // and 127 then tells the parent that the program could not be started.
  execvp(argv[0], argv);
  _exit(127);
}

}  // namespace

CChild::CChild(const std::vector<std::string>& argv, const Io& io) {
  // Everything that allocates happens before the fork, because the child may not use the heap
  // safely before exec. The pointers in cargs point into args, so args must not change once they
  // are taken.
  std::vector<std::string> args = argv;
  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  const std::string workDir = io.workDir.string();
  const std::string outputFile = io.outputFile.string();
  int fds[2] = {-1, -1};
  if (io.pipeStdout && pipe2(fds, O_CLOEXEC) != 0) return;
  // Taken before the fork so that the child can compare it with getppid().
  const pid_t parent = getpid();
  m_pid = fork();
  if (m_pid == 0) ExecChild(cargs.data(), workDir.c_str(), outputFile.c_str(), fds[1], parent);
  // The parent must give up its copy of the write end; otherwise a read from the pipe would never
  // see the end of the output after the child has gone.
  if (fds[1] >= 0) close(fds[1]);
  m_stdout = fds[0];
  // A failed fork counts as a child that has already ended with -1, so Running() is false and
  // Stop() has nothing to do.
  if (m_pid < 0) m_status = -1;
}

CChild::~CChild() {
  Stop();
  if (m_stdout >= 0) close(m_stdout);
}

bool CChild::Running() {
  // Once a child is reaped its pid may be given to another process, so a stored status ends all
  // further waiting and signalling.
  if (m_status) return false;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
  m_status = StatusOf(status);
  return false;
}

// Running() does the reaping and fills m_status during the polling. If the limit passes first,
// m_status is still empty and so is the result; the child goes on running.
std::optional<int> CChild::WaitForExit(Millis limit) {
  WaitUntil([this] { return !Running(); }, limit);
  return m_status;
}

void CChild::Stop() {
  // The pid check matters because the kill below negates it: -1 would become process 1, and 0
  // would mean the test's own process group.
  if (m_status || m_pid <= 0) return;
  // While the child is not reaped its process group id cannot be taken by anyone else.
  kill(-m_pid, SIGTERM);
  // The child gets five seconds to end by itself after SIGTERM, which lets it write its files,
  // before the whole group is killed.
  if (WaitForExit(Millis{5000})) return;
  kill(-m_pid, SIGKILL);
  int status = 0;
  // Blocking without a limit is acceptable here, since SIGKILL can be neither caught nor ignored.
  waitpid(m_pid, &status, 0);
  m_status = StatusOf(status);
}

// Reads until the tool closes its output or the time is up, then waits for its exit with whatever
// time is left. A tool still running at that point yields status -1 and is stopped by child's
// destructor on return; what it printed so far is kept in out.
ToolResult RunTool(const std::vector<std::string>& argv, Millis limit, const fs::path& errorFile) {
  CChild child(argv, CChild::Io{.pipeStdout = true, .outputFile = errorFile});
  ToolResult result;
  const auto end = Clock::now() + limit;
  char buffer[4096];
  while (child.StdoutFd() >= 0) {
    // Worked out anew in each round so that the limit covers the whole run: with 10000 ms allowed
    // and 200 ms used, poll may wait 9800 ms. A tool that keeps printing cannot extend it.
    auto left = std::chrono::duration_cast<Millis>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{child.StdoutFd(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    ssize_t n = read(child.StdoutFd(), buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<size_t>(n));
  }
  auto left = std::chrono::duration_cast<Millis>(end - Clock::now());
  result.status = child.WaitForExit(std::max(left, Millis{0})).value_or(-1);
  return result;
}

// --- files -----------------------------------------------------------------------------------

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "a\nb\nc" gives "a" and "b". ReadLines differs: it also returns a last line that has no newline
// yet.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// --- the activity log ------------------------------------------------------------------------

std::optional<LogLine> ParseLogLine(const std::string& line) {
  static const std::regex kTime("([0-2][0-9]):([0-5][0-9]):([0-6][0-9])\t");
  std::smatch m;
  // Nine characters are the eight of the time and the tab. The second substr(9) is reached only
  // after a match, so the line is long enough for it. "01:02:03\tabc" gives 3600 + 120 + 3 = 3723
  // seconds and the message "abc".
  const std::string time = line.substr(0, 9);
  if (!std::regex_match(time, m, kTime)) return std::nullopt;
  return LogLine{std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]), line.substr(9)};
}

bool IsLogLine(const std::string& line, const std::string& message) {
  std::optional<LogLine> parsed = ParseLogLine(line);
  return parsed && parsed->message == message;
}

// --- the test server -------------------------------------------------------------------------

namespace {

// One line from fd, waiting at most limit.
std::string ReadLineFrom(int fd, Millis limit) {
  // Reads byte by byte so that nothing behind the newline is taken from the pipe. At the end of
  // the output or of the time it returns what has arrived, possibly an empty string.
  std::string line;
  const auto end = Clock::now() + limit;
  char c = 0;
  while (fd >= 0 && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Short polls of 100 ms bring the loop back to its deadline check even when nothing arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    if (read(fd, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

// The member order matters: m_dir is built first because the log path lies in it, and destroyed
// last, so the server has stopped before its directory is removed.
CTestServer::CTestServer() : m_log(m_dir.Path() / "requests.log") {
  m_process = std::make_unique<CChild>(
      std::vector<std::string>{VELMORA_TESTSERVER, "--fixtures", VELMORA_FIXTURES_DIR,
                               "--request-log", m_log.string()},
      CChild::Io{.pipeStdout = true, .outputFile = m_dir.Path() / "server-errors.txt"});
  // The server's first line of output is its address, so reading it also waits until the server
  // has started.
  std::string line = ReadLineFrom(m_process->StdoutFd(), kPatience);
  // With any other line the address stays empty, which SetUp reports as a failed start. FixtureUrl
  // appends "fixtures/" directly, so the address has to end in a slash.
  if (line.starts_with("http://")) m_baseUrl = line;
}

// Reads the log file afresh on each call, so polling callers see new requests. Fields missing from
// a line stay empty; the cookie takes the whole rest of the line.
std::vector<Request> CTestServer::Requests() const {
  std::vector<Request> requests;
  for (const std::string& line : ReadLines(m_log)) {
    Request r;
    std::istringstream fields(line);
    std::getline(fields, r.method, '\t');
    std::getline(fields, r.path, '\t');
    std::getline(fields, r.cookie);
    requests.push_back(r);
  }
  return requests;
}

std::optional<Request> CTestServer::WaitForRequest(const std::string& path) const {
  std::optional<Request> found;
  WaitUntil([&] {
    for (const Request& r : Requests())
      if (r.path == path) found = r;
    return found.has_value();
  });
  return found;
}

bool CTestServer::Requested(const std::string& path) const {
  const std::vector<Request> requests = Requests();
  return std::any_of(requests.begin(), requests.end(),
                     [&](const Request& r) { return r.path == path; });
}

// --- velmora's directory ---------------------------------------------------------------------

// The copy keeps its files beside it as the built program does: its directory carries the build
// tree's mark too.
CAppDir::CAppDir() {
  // The error code form keeps a failed copy from throwing in the constructor; SetUp then checks
  // that the binary exists.
  std::error_code error;
  fs::copy_file(VELMORA_BINARY, Binary(), error);
  const fs::path mark = fs::path(VELMORA_BINARY).parent_path() / "velmora-build-tree";
  fs::copy_file(mark, Path() / mark.filename(), error);
  // With 483 x 299 and a top band of 52, splitter-h is 247 / 2 = 123 and splitter-v is 483 / 2 =
  // 241. Adding the band and the strip width of 6 puts the browser at 52 + 123 + 6 = 181 from the
  // top and 241 + 6 = 247 from the left, which is kBrowserAtStart; these values must change
  // together.
  std::ofstream(SettingsFile()) << "width " << kClientWidth << "\nheight " << kClientHeight
                                << "\nmaximized 0\nsplitter-h " << (kClientHeight - kTopBand) / 2
                                << "\nsplitter-v " << kClientWidth / 2 << "\n";
}

bool CAppDir::HasLogLine(const std::string& message) const {
  const std::vector<std::string> lines = LogLines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return IsLogLine(line, message); });
}

std::vector<std::string> LogLinesIn(const fs::path& dir) {
  static const std::regex kDailyLog("log[0-9]{8}\\.log");
  std::vector<fs::path> files;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty range and so no lines.
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (std::regex_match(entry.path().filename().string(), kDailyLog))
      files.push_back(entry.path());
  // Directory order is unspecified. The names have a fixed number of digits, so sorting them as
  // text also sorts them as numbers.
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const fs::path& file : files) {
    std::vector<std::string> more = ReadLines(file);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

// --- the X server ----------------------------------------------------------------------------

namespace {

// A connection for reading what the screen shows; velmora's input goes through xdotool.
class CXDisplay {
 public:
  CXDisplay() : m_display(XOpenDisplay(nullptr)) {}
  ~CXDisplay() {
    if (m_display) XCloseDisplay(m_display);
  }
  // A copy would close the same display connection a second time.
  CXDisplay(const CXDisplay&) = delete;
  CXDisplay& operator=(const CXDisplay&) = delete;
  Display* Get() const { return m_display; }

  // The X window's size and its position on the screen.
  std::optional<Rect> WindowRect(Window window) const {
    XWindowAttributes a;
    Window child = 0;
    int x = 0, y = 0;
    // The attributes give a position relative to the parent window, so the window's own corner (0,
    // 0) is translated to the root window to get screen coordinates.
    if (!m_display || !XGetWindowAttributes(m_display, window, &a) ||
        !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y,
                               &child))
      return std::nullopt;
    return Rect{x, y, x + a.width, y + a.height};
  }

  // GTK's opaque region of a client-side decorated window: the frame without its shadow.
  std::optional<Rect> OpaqueRegion(Window window) const {
    // Needs an open display; WaitForWindow calls this only after WindowRect has succeeded on the
    // same connection.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True means look up without creating: None comes back if no client has used this name on the
    // server.
    Atom region = XInternAtom(m_display, "_NET_WM_OPAQUE_REGION", True);
    if (region == None || XGetWindowProperty(m_display, window, region, 0, 4, False, XA_CARDINAL,
                                             &type, &format, &count, &after, &data) != Success)
      return std::nullopt;
    std::optional<Rect> rect;
    if (data && format == 32 && count == 4) {
      // Xlib hands out 32-bit property items as an array of long, even where long has 64 bits, so
      // reading them as int would give wrong values. They are x, y, width and height: 10, 20, 100,
      // 50 becomes the rectangle 10, 20, 110, 70.
      const auto* v = reinterpret_cast<const long*>(data);
      rect = Rect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                  static_cast<int>(v[1] + v[3])};
    }
    if (data) XFree(data);
    return rect;
  }

  Window FocusedWindow() const {
    Window focus = 0;
    int revert = 0;
    if (m_display) XGetInputFocus(m_display, &focus, &revert);
    return focus;
  }

  // The pixels of a screen rectangle as 0xRRGGBB, row by row.
  std::vector<uint32_t> Capture(const Rect& screen) const {
    std::vector<uint32_t> pixels;
    if (!m_display || screen.Width() <= 0 || screen.Height() <= 0) return pixels;
    // Reads the root window, so the result is what the screen shows, including other windows lying
    // on top. The rectangle must lie wholly on the screen, or the X server answers with a BadMatch
    // error.
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), screen.left, screen.top,
                              static_cast<unsigned>(screen.Width()),
                              static_cast<unsigned>(screen.Height()), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(screen.Width()) * static_cast<size_t>(screen.Height()));
    // Rows come one after another, the order ColourBounds counts on when it computes y * width +
    // x. The mask drops bits above the 24 colour bits.
    for (int y = 0; y < screen.Height(); ++y)
      for (int x = 0; x < screen.Width(); ++x)
        pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }

 private:
  Display* m_display;
};

// Returns once xdotool has ended, so successive calls send their events in order. The tool's
// status is dropped; callers judge by the effect on the window.
void Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunTool(argv);
}

std::string ReadClipboard() {
  return RunTool({"xclip", "-o", "-selection", "clipboard"}, Millis{5000}).out;
}

std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "unknown";
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Names of parameterised tests contain slashes, which would be read as directories in the
  // screenshot's file name.
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

}  // namespace

// --- windows created on the display ----------------------------------------------------------

struct CWindowCreationWatch::Connection {
  CXDisplay x;
};

CWindowCreationWatch::CWindowCreationWatch() : m_x(std::make_unique<Connection>()) {
  Display* display = m_x->x.Get();
  if (!display) return;
  // On the root window this mask reports the creation of its direct children, which are the
  // top-level windows.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // Waits until the server has handled the selection, so that a window created right after the
  // constructor is already counted.
  XSync(display, False);
}

// Defined here because destroying the unique_ptr needs the complete Connection type, which the
// header only declares.
CWindowCreationWatch::~CWindowCreationWatch() = default;

int CWindowCreationWatch::Created() {
  Display* display = m_x->x.Get();
  if (!display) return -1;
  // Brings in the events the server has sent so far; without it the count could lag behind windows
  // that already exist.
  XSync(display, False);
  XEvent event;
  while (XCheckTypedEvent(display, CreateNotify, &event)) ++m_created;
  return m_created;
}

void SaveScreenshot(const fs::path& file) { RunTool({"import", "-window", "root", file.string()}); }

// --- velmora and its window ------------------------------------------------------------------

namespace {

// The main window's title names the profile given with --profile, by its last name.
std::string MainWindowTitle(const std::vector<std::string>& args) {
  // For example, "--profile" followed by "/tmp/a/../work" gives "Velmora - work". WaitForWindow
  // searches for exactly this title, so it must follow the one velmora sets.
  const auto profile = std::find(args.begin(), args.end(), "--profile");
  if (profile == args.end() || profile + 1 == args.end()) return "Velmora";
  return "Velmora - " + fs::path(*(profile + 1)).lexically_normal().filename().string();
}

}  // namespace

// Starts the process at once but does not wait for its window. Only the path of dir is kept, so
// the directory has to outlive this object.
CVelmora::CVelmora(const CAppDir& dir, const std::vector<std::string>& args)
    : m_process(
          [&] {
            std::vector<std::string> argv{dir.Binary().string()};
            argv.insert(argv.end(), args.begin(), args.end());
            return argv;
          }(),
          CChild::Io{.workDir = dir.Path(), .outputFile = dir.Path() / "velmora-output.txt"}),
      m_dir(dir.Path()),
      m_title(MainWindowTitle(args)) {}

CVelmora::~CVelmora() {
  // The picture has to be taken before Stop(), while the window is still on the screen.
  if (::testing::Test::HasFailure()) {
    fs::path shot = fs::current_path() / ("desktop-failure-" + CurrentTestName() + ".png");
    SaveScreenshot(shot);
    std::cerr << "screen at the failure: " << shot << "\nvelmora's output:\n"
              << ReadFile(m_dir / "velmora-output.txt") << "\n";
  }
  m_process.Stop();
}

namespace {

// An xdotool name pattern that matches exactly title.
std::string ExactName(const std::string& title) {
  // xdotool treats the name as a regular expression that may match anywhere, so "Velmora" alone
  // would also find "Velmora - work". The anchors prevent that, and special characters get a
  // backslash: "a.b" becomes "^a\.b$".
  static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
  return "^" + std::regex_replace(title, kSpecial, R"(\$&)") + "$";
}

}  // namespace

std::string CVelmora::WaitForWindowTitled(const std::string& title) {
  std::string id;
  WaitUntil([&] {
    // Ends the wait early when velmora has exited; id is then still empty, which callers read as
    // no window.
    if (!Running()) return true;
    // --all: both the process and the name must match (xdotool takes either by default).
    std::istringstream ids(RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                    std::to_string(Pid()), "--name", ExactName(title)})
                               .out);
    return static_cast<bool>(ids >> id);
  });
  return id;
}

bool CVelmora::GiveFocus(const std::string& window) {
  // With no window manager nobody else hands out the keyboard focus.
  CXDisplay x;
  const Window id = std::stoul(window);
  // The focus is checked before it is asked for, so success always means that the server has
  // confirmed it, not merely that a request was sent.
  return WaitUntil([&] {
    if (x.FocusedWindow() == id) return true;
    Xdotool({"windowfocus", window});
    return false;
  });
}

bool CVelmora::WaitForWindow(int clientWidth, int clientHeight) {
  m_window = WaitForWindowTitled(m_title);
  if (m_window.empty()) {
    // Said at once: a velmora that ended here leaves no screen worth showing.
    std::cerr << "no window of velmora; its status: "
              << m_process.WaitForExit(Millis{100}).value_or(-1) << ", its output:\n"
              << ReadFile(m_dir / "velmora-output.txt") << "\n";
    return false;
  }

  CXDisplay x;
  const Window window = std::stoul(m_window);
  std::optional<Rect> outer = x.WindowRect(window);
  if (!outer) return false;
  m_windowOrigin = {outer->left, outer->top};
  // If no opaque region can be read, the whole X window counts as the frame, without a shadow
  // margin.
  m_frame = x.OpaqueRegion(window).value_or(Rect{0, 0, outer->Width(), outer->Height()});
  // The client area sits at the bottom left of the frame, below the header bar.
  m_clientOrigin = {m_frame.left, m_frame.bottom - clientHeight};
  // The offsets are measured only in this method, so later coordinates hold as long as the window
  // stays where it is and its header bar and margins keep their sizes. The size passed in must be
  // the real client size, since the client's top is counted up from the frame's bottom.
  m_chrome = {outer->Width() - clientWidth, outer->Height() - clientHeight};
  return GiveFocus(m_window);
}

bool CVelmora::FocusWindowTitled(const std::string& title) {
  const std::string window = WaitForWindowTitled(title);
  return !window.empty() && GiveFocus(window);
}

int CVelmora::VisibleWindowCount() {
  std::istringstream ids(
      RunTool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(Pid())}).out);
  int count = 0;
  for (std::string id; ids >> id;) ++count;
  return count;
}

Point CVelmora::ToScreen(Point client) const {
  return {m_windowOrigin.x + m_clientOrigin.x + client.x,
          m_windowOrigin.y + m_clientOrigin.y + client.y};
}

void CVelmora::MovePointer(Point screen) {
  Xdotool({"mousemove", std::to_string(screen.x), std::to_string(screen.y)});
}

void CVelmora::MoveTo(Point p) { MovePointer(ToScreen(p)); }

void CVelmora::Click(Point p, int button) {
  MoveTo(p);
  Xdotool({"click", std::to_string(button)});
}

void CVelmora::Drag(Point from, Point to) {
  MoveTo(from);
  Xdotool({"mousedown", "1"});
  // A few steps on the way, as a hand would move.
  constexpr int kSteps = 4;
  // Multiplying before dividing keeps the steps even and makes the last one land exactly on the
  // target: from 241 to 300 the pointer passes 255, 270 and 285.
  for (int i = 1; i <= kSteps; ++i)
    MoveTo({from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
  Xdotool({"mouseup", "1"});
}

void CVelmora::Key(const std::string& keys) { Xdotool({"key", keys}); }

void CVelmora::Type(const std::string& text) { Xdotool({"type", "--delay", "15", text}); }

// The click gives the control the focus that the two following key actions need; the typed text
// then replaces the selection.
void CVelmora::ReplaceText(Point p, const std::string& text) {
  Click(p);
  Key("ctrl+a");
  Type(text);
}

std::string CVelmora::CopyText(Point p) {
  Click(p);
  return CopyFocusedText();
}

std::string CVelmora::CopyFocusedText() { return CopyWithKeys({"ctrl+a", "ctrl+c"}); }

std::string CVelmora::CopyWithKeys(const std::vector<std::string>& keys) {
  // A text of our own on the clipboard first, so that a copy that did not happen is not
  // mistaken for one.
  const std::string sentinel = "velmora-desktop-clipboard-" + std::to_string(Pid()) + "-" +
                               std::to_string(++m_clipboardRound);
  const fs::path file = m_dir / "clipboard-sentinel.txt";
  std::ofstream(file) << sentinel;
  // An X selection is served by the process that owns it, so xclip must stay alive; -quiet keeps
  // it in the foreground, where owner can stop it on return. The round number in the text tells
  // this sentinel from the one of an earlier copy.
  CChild owner({"xclip", "-quiet", "-selection", "clipboard", "-i", file.string()}, CChild::Io{});
  // Pressing the keys before the sentinel is in place could let xclip overwrite the real copy, so
  // the method gives up with an empty text instead.
  if (!WaitUntil([&] { return ReadClipboard() == sentinel; }, Millis{10000})) return {};
  for (const std::string& key : keys) Key(key);
  std::string text;
  // Copying an empty control leaves the sentinel: that reads as the empty text.
  WaitUntil(
      [&] {
        text = ReadClipboard();
        return text != sentinel;
      },
      Millis{5000});
  return text == sentinel ? std::string() : text;
}

void CVelmora::ClickCloseBox() {
  // Halfway between the top of the frame and the top of the client area: 20 and 66 give 43. These
  // are window coordinates, so the click adds m_windowOrigin itself and does not go through
  // ToScreen.
  const int headerMiddle = (m_frame.top + m_clientOrigin.y) / 2;
  MovePointer({m_windowOrigin.x + m_frame.right - 22, m_windowOrigin.y + headerMiddle});
  Xdotool({"click", "1"});
}

void CVelmora::ClickMenuButton() {
  const int headerMiddle = (m_frame.top + m_clientOrigin.y) / 2;
  MovePointer({m_windowOrigin.x + m_frame.left + 22, m_windowOrigin.y + headerMiddle});
  Xdotool({"click", "1"});
}

// Only sends the request; callers have to wait for the new layout, for instance with
// WaitForColourBounds. If the X window is 52 wider and 101 higher than the client area, a client
// of 600 x 400 needs a window of 652 x 501.
void CVelmora::ResizeClient(int width, int height) {
  // The header bar and the shadow margins keep their sizes.
  Xdotool({"windowsize", m_window, std::to_string(width + m_chrome.x),
           std::to_string(height + m_chrome.y)});
}

std::optional<Rect> CVelmora::ColourBounds(uint32_t rgb, int width, int height) {
  const Point origin = ToScreen({0, 0});
  const std::vector<uint32_t> pixels =
      CXDisplay().Capture(Rect{origin.x, origin.y, origin.x + width, origin.y + height});
  if (pixels.empty()) return std::nullopt;
  std::optional<Rect> bounds;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] !=
          rgb)
        continue;
      // Right and bottom lie one past the last pixel, so a single match at (5, 7) gives 5, 7, 6,
      // 8. Only exact colour matches count, and pixels of other colours may lie inside the bounds.
      if (!bounds) bounds = Rect{x, y, x + 1, y + 1};
      bounds->left = std::min(bounds->left, x);
      bounds->top = std::min(bounds->top, y);
      bounds->right = std::max(bounds->right, x + 1);
      bounds->bottom = std::max(bounds->bottom, y + 1);
    }
  return bounds;
}

// Returns 0 when the capture fails, which is also the value of a black pixel.
uint32_t CVelmora::PixelAt(Point p) {
  const Point s = ToScreen(p);
  std::vector<uint32_t> pixel = CXDisplay().Capture(Rect{s.x, s.y, s.x + 1, s.y + 1});
  return pixel.empty() ? 0 : pixel.front();
}

bool CVelmora::WaitForColourBounds(uint32_t rgb, const std::optional<Rect>& rect, int width,
                                   int height) {
  // The comparison is exact on all four edges. An empty rect matches an empty result, which is how
  // a caller waits for a colour to disappear.
  return WaitUntil([&] { return ColourBounds(rgb, width, height) == rect; });
}

bool RunCommandWhenThePageTakesIt(CVelmora& velmora, const fs::path& logDir,
                                  const std::string& command) {
  return WaitUntil([&] {
    // Counted before the command is typed, so that only lines written since then are taken for its
    // result.
    const size_t before = LogLinesIn(logDir).size();
    velmora.ReplaceText(kCommandEdit, command);
    velmora.Key("Return");
    // The command's own line, then its outcome.
    std::vector<std::string> lines;
    // Two new lines are needed before back() can be the outcome and not the echoed command. The
    // leading tab makes the message match as a whole. On a busy outcome the outer wait types the
    // command again, under its own time limit.
    return WaitUntil([&] { return (lines = LogLinesIn(logDir)).size() >= before + 2; }) &&
           !lines.back().ends_with("\tExplorer is busy");
  });
}

bool LogInWithCommands(CVelmora& velmora, const fs::path& logDir, const CTestServer& game,
                       const std::string& player) {
  for (const std::string& command : {"set element = " + player + " that id = username",
                                     std::string("click element that id = login-button")})
    if (!RunCommandWhenThePageTakesIt(velmora, logDir, command)) return false;
  const std::string session = "velmora_session=" + player;
  // That both commands ran does not prove the login, so this waits for the server to log a request
  // for "/" carrying the player's session cookie.
  return WaitUntil([&] {
    const std::vector<Request> requests = game.Requests();
    return std::any_of(requests.begin(), requests.end(), [&](const Request& r) {
      return r.path == "/" && r.cookie.find(session) != std::string::npos;
    });
  });
}

// --- the fixture -----------------------------------------------------------------------------

void DesktopTest::SetUp() {
  // The server and the directory are built before SetUp and do not report their own failures.
  // These checks turn them into a clear message, and a fatal failure here keeps the test body from
  // running.
  ASSERT_NE(std::getenv("DISPLAY"), nullptr)
      << "desktop tests need an X server: run them under scripts/xvfb.sh";
  ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-testserver did not start";
  ASSERT_TRUE(fs::exists(app.Binary())) << "no copy of " << VELMORA_BINARY;
}

std::unique_ptr<CVelmora> DesktopTest::Open(const std::string& url, const CAppDir& dir) {
  auto velmora = std::make_unique<CVelmora>(dir, std::vector<std::string>{"--start-url", url});
  // Returning here destroys the object, which stops the process, so a failed start leaves nothing
  // running.
  if (!velmora->WaitForWindow()) return nullptr;
  return velmora;
}

}  // namespace desktop
