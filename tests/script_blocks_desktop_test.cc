// Script files with block lines, run headless to their end by the real window: the worked example
// of the README on the demo game that velmora serves itself, an assertion that fails and a file
// whose blocks do not close; and --timeout, which waits for an element that a page adds late.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/desktop_support.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

class ScriptBlocksDesktopTest : public DesktopTest {
 protected:
  // Runs velmora headless on the script text (or file) with --exit-when-done and --log-stdout;
  // standard error goes to errors.txt.
  ToolResult RunScript(const fs::path& script, std::vector<std::string> more = {}) {
    std::vector<std::string> argv = {app.Binary().string(), "--script",         script.string(),
                                     "--headless",          "--exit-when-done", "--log-stdout"};
    argv.insert(argv.end(), more.begin(), more.end());
    return RunTool(argv, kPatience, Errors());
  }
  fs::path Written(const std::string& text) const {
    const fs::path file = app.Path() / "script.txt";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  fs::path Errors() const { return app.Path() / "errors.txt"; }
};

// The last line of standard output, the summary, without its time.
std::string SummaryOf(const ToolResult& run, std::vector<std::string>* before = nullptr) {
  std::vector<std::string> out = SplitLines(run.out);
  std::string last;
  for (auto line = out.rbegin(); line != out.rend(); ++line) {
    if (line->starts_with("lines run: ")) {
      last = line->substr(0, line->rfind(", elapsed: "));
      if (before) before->assign(line.base(), out.end());
      break;
    }
  }
  return last;
}

// The worked example logs in, upgrades the field twice in its while loop (from level 2 to 4),
// stores its title before and after, echoes both and asserts that the title changed. Each line
// counts as often as it ran; the password is never shown.
TEST_F(ScriptBlocksDesktopTest, TheWorkedExampleUpgradesAFieldUntilItsLevel) {
  const fs::path script = fs::path(VELMORA_DOCS_DIR) / "upgrade-until.txt";
  const ToolResult run = RunScript(script, {"--var", "password=not checked"});
  EXPECT_EQ(run.status, 0) << run.out << ReadFile(Errors());
  EXPECT_NE(run.out.find(script.string() + ":15: 伐木场 2 -> 伐木场 4\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(script.string() + ":16: Ok\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("not checked"), std::string::npos) << run.out;
  // Six lines before the loop, its check three times and its four lines twice, three after.
  EXPECT_EQ(SummaryOf(run), "lines run: 20, done: 20, not found: 0, other: 0") << run.out;
}

// An assertion that fails is not done: the run goes on to its end, exits with status 1, and the
// summary names the assertion's line with what the element found by its first condition holds.
TEST_F(ScriptBlocksDesktopTest, AFailedAssertionEndsTheRunWithStatusOne) {
  const fs::path script =
      Written("repeat 2\n  assert that id = username AND tagName = DIV\nend\necho after\n");
  const ToolResult run = RunScript(script);
  EXPECT_EQ(run.status, 1) << run.out << ReadFile(Errors());
  std::vector<std::string> notDone;
  EXPECT_EQ(SummaryOf(run, &notDone), "lines run: 3, done: 1, not found: 0, other: 2") << run.out;
  const std::string failure = script.string() +
                              ":2: Assertion failed: id = username AND tagName = DIV; "
                              "id = username has tagName \"INPUT\"";
  EXPECT_EQ(notDone, (std::vector<std::string>{failure, failure})) << run.out;
  EXPECT_NE(run.out.find(script.string() + ":4: after\n"), std::string::npos) << run.out;
}

// A block without its end is found before any page opens: one line on standard error, naming
// the line that opened it, and status 2; nothing ran, so no log line was written.
TEST_F(ScriptBlocksDesktopTest, AFileWhoseBlockHasNoEndIsRefusedWithStatusTwo) {
  const fs::path script = Written("click element that id = a\nwhile that id = b\n  echo b\n");
  const ToolResult run = RunScript(script);
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_EQ(ReadFile(Errors()), script.string() + ":2: while without its end\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(app.LogLines().empty());
}

// A page adds its link 1.5 s after its load, and the link takes its new title a second after a
// click. With --timeout the click waits for the link and the assertion for the title, each line
// logged once and no miss logged; without it both miss at once and the run ends with status 1.
TEST_F(ScriptBlocksDesktopTest, ATimeoutWaitsForAnElementThatThePageAddsLate) {
  const fs::path page = app.Path() / "late.html";
  std::ofstream(page) << "<p>soon</p><script>setTimeout(() => {"
                         "  const a = document.createElement('a');"
                         "  a.id = 'late'; a.textContent = 'late';"
                         "  a.onclick = () => setTimeout(() => { a.title = 'clicked'; }, 1000);"
                         "  document.body.append(a);"
                         "}, 1500);</script>";
  const fs::path script =
      Written("click element that id = late\nassert that id = late AND title = clicked\n");
  const struct {
    std::vector<std::string> timeout;
    int status;
    const char* summary;
  } cases[] = {
      {{"--timeout", "20"}, 0, "lines run: 2, done: 2, not found: 0, other: 0"},
      {{}, 1, "lines run: 2, done: 0, not found: 1, other: 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    std::vector<std::string> more = {"--start-url", "file://" + page.string()};
    more.insert(more.end(), c.timeout.begin(), c.timeout.end());
    const ToolResult run = RunScript(script, more);
    EXPECT_EQ(run.status, c.status) << run.out << ReadFile(Errors());
    EXPECT_EQ(SummaryOf(run), c.summary) << run.out;
    if (c.status != 0) continue;
    std::vector<std::string> messages;
    for (const std::string& line : SplitLines(run.out)) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) messages.push_back(line.substr(tab + 1));
    }
    const std::string source = script.string() + ":";
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  source + "1: click element that id = late", source + "1: Ok",
                  source + "2: assert that id = late AND title = clicked", source + "2: Ok"}))
        << run.out;
  }
}

}  // namespace
}  // namespace desktop
