#include "app/script_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "testing/fixed_clock.h"
#include "testing/memory_panes.h"
#include "testing/script_program_file.h"
#include "testing/test_support.h"
#include "testing/timers.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Leaves passes at 1 and everyMinutes at 0. With no sources the lines end with an empty source, so
// the summary names none of them.
ScriptPlan Plan(std::string lines, bool exitWhenDone, bool stopOnError) {
  return ScriptPlan{std::move(lines), {}, exitWhenDone, stopOnError};
}

// A script run over a real queue whose executor answers from a script of outcomes (done once it
// is used up); the log's messages, the summary stream and the time are the test's.
class ScriptRunTest : public testing::Test {
 protected:
  // The echo stream receives the log's messages, which Messages() reads back.
  ScriptRunTest() {
    clock.now = LocalTime(2008, 3, 5, 12, 34, 56);
    log.EchoTo(&echo);
  }

  // Uses up one answer per call. A busy answer takes an entry too, so the retry of that line gets
  // the next one.
  LineOutcome Answer() {
    if (answers.empty()) return LineOutcome::kDone;
    const LineOutcome outcome = answers.front();
    answers.pop_front();
    return outcome;
  }

  // Ticks the queue until it has no line left.
  void WorkOffQueue() {
    // The limit of 100 ticks ends the loop even if a line never leaves the queue.
    for (int tick = 0; tick < 100 && !queue.Idle(); ++tick) queue.OnTimer(0);
  }

  CScriptRun::QueueLines AppendToQueue() {
    return [this](const std::string& lines, const std::vector<std::string>& sources) {
      queue.Append(lines, sources);
    };
  }

  Lines Messages() const { return LoggedMessages(echo.str()); }

  CTempDir dir;
  CFixedClock clock;
  CMemoryPanes panes;
  CActivityLog log{clock, panes, dir.Dir()};
  std::ostringstream echo;
  std::deque<LineOutcome> answers;
  Lines ran;  // the lines that reached the executor
  CIdleTimer queueTimer;
  CScriptRun* run = nullptr;
  CQueueRunner queue{queueTimer,
                     clock,
                     [this](const std::string& text) { log.WriteLog(text); },
                     [this](std::string line) {
                       ran.push_back(std::move(line));
                       return Answer();
                     },
                     [](const std::string&) { return LineOutcome::kDone; },
                     [this](LineOutcome outcome, const std::string& source) {
                       run->OnLineEnded(outcome, source);
                     }};
  CRecordingTimer firstLoadTimer;
  std::ostringstream summary;
  std::chrono::steady_clock::time_point now{};
};

class DefaultScriptRunTest : public ScriptRunTest {
 protected:
  // scriptRun is a member, so it exists by the time this body takes its address.
  DefaultScriptRunTest() { run = &scriptRun; }
  CScriptRun scriptRun{queue, AppendToQueue(), firstLoadTimer,
                       log,   summary,         [this] { return now; }};
};

TEST_F(DefaultScriptRunTest, TheScriptIsQueuedByTheFirstLoadOnly) {
  EXPECT_FALSE(scriptRun.AwaitingFirstLoad());
  scriptRun.QueueAfterFirstLoad(Plan("click element that id = a\nwait 1\n", true, false));
  EXPECT_TRUE(scriptRun.AwaitingFirstLoad());
  EXPECT_EQ(queue.PendingLines(), 0);
  EXPECT_EQ(firstLoadTimer.events, Lines{"set 30000"});
  scriptRun.OnFirstLoad();
  EXPECT_FALSE(scriptRun.AwaitingFirstLoad());
  EXPECT_EQ(firstLoadTimer.events, (Lines{"set 30000", "kill"}));
  EXPECT_EQ(queue.PendingLines(), 2);
  // Neither call may queue the lines again: the second load finds the first one seen, and the tick
  // finds no pass due.
  scriptRun.OnFirstLoad();
  scriptRun.OnTimer();
  EXPECT_EQ(queue.PendingLines(), 2);
  EXPECT_EQ(Messages(), Lines{});
}

// With no plan the empty script starts no pass, so the line not found meets no running pass and is
// ignored. The timer is killed all the same, though it was never set.
TEST_F(DefaultScriptRunTest, WithoutAScriptNothingIsQueuedCountedOrReported) {
  scriptRun.OnFirstLoad();
  queue.Append("click element that id = a\n");
  answers = {LineOutcome::kNotFound};
  WorkOffQueue();
  EXPECT_FALSE(scriptRun.Done());
  scriptRun.Report();
  EXPECT_EQ(summary.str(), "");
  EXPECT_EQ(scriptRun.ExitCode(), 0);
  EXPECT_EQ(firstLoadTimer.events, Lines{"kill"});
}

TEST_F(ScriptRunTest, AFirstLoadThatTakesTooLongStartsTheScript) {
  CScriptRun scriptRun{queue, AppendToQueue(), firstLoadTimer, log, summary, [this] { return now; },
                       5000};
  run = &scriptRun;
  scriptRun.QueueAfterFirstLoad(Plan("click element that id = a\n", false, false));
  EXPECT_EQ(firstLoadTimer.events, Lines{"set 5000"});
  // The time-out goes through OnFirstLoad, which kills the timer and marks the load as seen; the
  // real load that follows therefore queues nothing.
  scriptRun.OnTimer();
  EXPECT_EQ(firstLoadTimer.events, (Lines{"set 5000", "kill"}));
  EXPECT_EQ(queue.PendingLines(), 1);
  EXPECT_EQ(Messages(), Lines{"Start page still loading after 5 s: the script starts"});
  scriptRun.OnFirstLoad();
  EXPECT_EQ(queue.PendingLines(), 1);
}

// A signal before the start page has loaded ends a run none of whose lines ran: its summary
// counts them dropped and its status says that lines were left, with or without exitWhenDone. A
// close that is no signal reports nothing then, as before any pass.
TEST_F(ScriptRunTest, ASignalBeforeTheFirstLoadCountsEveryLineDropped) {
  for (const bool exitWhenDone : {true, false}) {
    SCOPED_TRACE(exitWhenDone ? "exit when done" : "window left open");
    CScriptRun scriptRun{queue, AppendToQueue(), firstLoadTimer,
                         log,   summary,         [this] { return now; }};
    run = &scriptRun;
    summary.str("");
    scriptRun.QueueAfterFirstLoad(Plan(
        "click element that id = a\nwait 1\nclick element that id = b\n", exitWhenDone, false));
    // The wait counts from QueueAfterFirstLoad, hence 1.5 s in the summary although no pass
    // started.
    now += 1500ms;
    scriptRun.Report();
    EXPECT_EQ(summary.str(), "");
    // The first call counts the three line breaks as dropped lines and ends the wait for the load.
    // The second then finds neither a wait nor a running pass, so the summary is written once.
    scriptRun.Report(true);
    scriptRun.Report(true);
    EXPECT_EQ(summary.str(),
              "lines run: 0, done: 0, not found: 0, other: 0, dropped: 3, elapsed: 1.5 s\n");
    EXPECT_EQ(scriptRun.ExitCode(), 1);
    EXPECT_FALSE(scriptRun.AwaitingFirstLoad());
  }
}

// Answers may be fewer than the lines, as the rest are done, or more when a busy line is tried
// again.
struct RunCase {
  const char* name;
  std::deque<LineOutcome> answers;  // for the three lines of the script
  bool exitWhenDone;
  bool stopOnError;
  const char* summary;
  int exitCode;
  Lines messages;
};

TEST_F(DefaultScriptRunTest, TheRunEndsWithItsSummaryAndExitStatus) {
  const RunCase cases[] = {
      {"all done",
       {},
       true,
       false,
       "lines run: 3, done: 3, not found: 0, other: 0, elapsed: 2.5 s\n",
       0,
       {}},
      {"one not found",
       {LineOutcome::kDone, LineOutcome::kNotFound},
       true,
       false,
       "lines run: 3, done: 2, not found: 1, other: 0, elapsed: 2.5 s\n",
       1,
       {}},
      {"one other, no exit: no summary", {LineOutcome::kOther}, false, false, "", 0, {}},
      {"busy is tried again",
       {LineOutcome::kBusy, LineOutcome::kDone},
       true,
       false,
       "lines run: 3, done: 3, not found: 0, other: 0, elapsed: 2.5 s\n",
       0,
       {}},
      {"stop on error",
       {LineOutcome::kNotFound},
       true,
       true,
       "lines run: 1, done: 0, not found: 1, other: 0, elapsed: 2.5 s\n",
       1,
       {"Stopped at a line not done: 2 lines dropped"}},
  };
  // Each case needs its own CScriptRun, because one accepts a first load only once. The queue, log
  // and streams are shared, so the texts and the time are reset here. In the stop case the two
  // lines cleared by the run itself appear in the log message but not as dropped in the summary.
  for (const RunCase& c : cases) {
    CScriptRun scriptRun{queue, AppendToQueue(), firstLoadTimer,
                         log,   summary,         [this] { return now; }};
    run = &scriptRun;
    echo.str("");
    summary.str("");
    now = {};
    answers = c.answers;
    scriptRun.QueueAfterFirstLoad(
        Plan("click element that id = a\nclick element that id = b\n"
             "click element that id = c\n",
             c.exitWhenDone, c.stopOnError));
    scriptRun.OnFirstLoad();
    EXPECT_FALSE(scriptRun.Done()) << c.name;
    WorkOffQueue();
    EXPECT_EQ(scriptRun.Done(), c.exitWhenDone) << c.name;
    // The pass ends in Report, not with its last line, so time added after the queue is empty
    // still counts.
    now += 2500ms;
    scriptRun.Report();
    EXPECT_EQ(summary.str(), c.summary) << c.name;
    EXPECT_EQ(scriptRun.ExitCode(), c.exitCode) << c.name;
    EXPECT_EQ(Messages(), c.messages) << c.name;
  }
}

// The lines of the task list that end before the script is queued are not the script's.
TEST_F(DefaultScriptRunTest, LinesBeforeTheScriptAreNotCounted) {
  scriptRun.QueueAfterFirstLoad(Plan("click element that id = a\n", true, false));
  queue.Append("click element that id = z\n");
  // This answer is used up by the earlier line while no pass runs; the script's own line is then
  // done by default.
  answers = {LineOutcome::kNotFound};
  WorkOffQueue();
  scriptRun.OnFirstLoad();
  WorkOffQueue();
  scriptRun.Report();
  EXPECT_EQ(summary.str(), "lines run: 1, done: 1, not found: 0, other: 0, elapsed: 0.0 s\n");
  EXPECT_EQ(scriptRun.ExitCode(), 0);
}

// Passes after the first start when the queue has run empty, each with its summary and the
// sources of its lines not done; the last pass's count gives the exit status, and a stop on error
// names the line.
TEST_F(DefaultScriptRunTest, PassesRepeatEachWithItsSummary) {
  // Three passes, 2 minutes apart: the timer is set to 2 * 60000 = 120000 ms. "wait 0" is refused
  // as out of range and counts as other, without an answer being prepared.
  ScriptPlan plan{"click element that id = a\nwait 0\nclick element that id = b\n",
                  {"s.txt:2", "s.txt:3", "s.txt:5"},
                  true,
                  false,
                  3,
                  2};
  scriptRun.QueueAfterFirstLoad(plan);
  scriptRun.OnFirstLoad();
  for (int pass = 0; pass < 3; ++pass) {
    WorkOffQueue();
    // Ends the first two passes and takes the passes left from 3 to 2 to 1. In the third it
    // returns at once, since the last pass is left for Report to end.
    scriptRun.OnQueueIdle();
    EXPECT_EQ(scriptRun.Done(), pass == 2);
    if (pass < 2) scriptRun.OnTimer();
  }
  scriptRun.Report();
  EXPECT_EQ(summary.str(),
            "lines run: 3, done: 2, not found: 0, other: 1, elapsed: 0.0 s\n"
            "s.txt:3: Bad wait: seconds must be 1 to 3600\n"
            "lines run: 3, done: 2, not found: 0, other: 1, elapsed: 0.0 s\n"
            "s.txt:3: Bad wait: seconds must be 1 to 3600\n"
            "lines run: 3, done: 2, not found: 0, other: 1, elapsed: 0.0 s\n"
            "s.txt:3: Bad wait: seconds must be 1 to 3600\n");
  EXPECT_EQ(firstLoadTimer.events,
            (Lines{"set 30000", "kill", "set 120000", "kill", "set 120000", "kill"}));
  EXPECT_EQ(scriptRun.ExitCode(), 1);
}

// Clearing the queue by hand ends a run with its lines dropped: they are not done and the summary
// counts them; a pass that is over, or a run that has not started, counts no clearing.
TEST_F(DefaultScriptRunTest, LinesClearedByHandAreNotDone) {
  queue.Append("click element that id = z\n");
  // No pass runs yet, so this dropped line is not counted.
  scriptRun.OnQueueCleared(queue.Clear());
  scriptRun.QueueAfterFirstLoad(
      Plan("click element that id = a\nclick element that id = b\nclick element that id = c\n",
           true, false));
  scriptRun.OnFirstLoad();
  // One tick runs the first line; the clearing then drops the other two, which gives run 1 and
  // dropped 2. The dropped lines alone make the exit status 1.
  queue.OnTimer(0);
  scriptRun.OnQueueCleared(queue.Clear());
  EXPECT_TRUE(scriptRun.Done());
  scriptRun.Report();
  // The pass has reported by now, so neither the 5 nor the second Report changes the summary.
  scriptRun.OnQueueCleared(5);
  scriptRun.Report();
  EXPECT_EQ(summary.str(),
            "lines run: 1, done: 1, not found: 0, other: 0, dropped: 2, elapsed: 0.0 s\n");
  EXPECT_EQ(scriptRun.ExitCode(), 1);
}

// The first of two lines fails, so one is dropped. The queue is then empty while the pass still
// counts as running, which makes Done() true before Report.
TEST_F(DefaultScriptRunTest, AStopOnErrorNamesItsLine) {
  scriptRun.QueueAfterFirstLoad(ScriptPlan{"click element that id = a\nclick element that id = b\n",
                                           {"s.txt:1", "s.txt:2"},
                                           true,
                                           true});
  scriptRun.OnFirstLoad();
  answers = {LineOutcome::kOther};
  WorkOffQueue();
  EXPECT_TRUE(scriptRun.Done());
  EXPECT_EQ(Messages(), Lines{"Stopped at a line not done (s.txt:1): 1 lines dropped"});
}

// A file with block lines, run as the window runs it: each tick of the queue, then the run hears
// that the queue may have run empty.
class BlockScriptRunTest : public DefaultScriptRunTest {
 protected:
  // Starts the file's run (exit when done) and works it off; the queue never holds more than
  // the action at its head.
  void Run(const std::string& text, bool stopOnError = false) {
    Start(text, stopOnError);
    for (int tick = 0; tick < 1000 && !scriptRun.Done(); ++tick) Tick();
  }
  void Start(const std::string& text, bool stopOnError = false) {
    const ScriptFileRead read = ReadScriptProgramFile(dir, text);
    ASSERT_TRUE(read.program) << read.error;
    ScriptPlan plan{text, {}, true, stopOnError};
    plan.program = read.program;
    scriptRun.QueueAfterFirstLoad(std::move(plan));
    scriptRun.OnFirstLoad();
  }
  void Tick() {
    EXPECT_LE(queue.PendingLines(), 1);
    queue.OnTimer(0);
    scriptRun.OnQueueIdle();
  }
  std::string Source(int line) const { return dir.Dir() + "script.txt:" + std::to_string(line); }
};

// The lines of the loop run once each pass with the pass's ${i}; the checks and the echo go
// through the queue as lines of their own, and the summary counts each line as often as it ran.
TEST_F(BlockScriptRunTest, TheQueueTakesOneActionAtATimeAndTheVerdictsCount) {
  Lines expanded;
  queue.SetExpand([&](std::string_view line) {
    expanded.push_back(scriptRun.VariablesWith({}).Expand(line));
    return expanded.back();
  });
  answers = {LineOutcome::kDone, LineOutcome::kDone, LineOutcome::kDone, LineOutcome::kDone,
             LineOutcome::kNotFound};
  Run("repeat 2\n  click element that id = a${i}\n  wait ${i}\nend\n"
      "if that id = b\n  echo found\nend\nassert that id = c\n");
  EXPECT_EQ(ran, (Lines{"click element that id = a${i}", "click element that id = a${i}",
                        "if that id = b", "echo found", "assert that id = c"}));
  EXPECT_EQ(expanded, (Lines{"wait 1", "wait 2"}));
  scriptRun.Report();
  EXPECT_EQ(summary.str(), "lines run: 7, done: 6, not found: 0, other: 1, elapsed: 0.0 s\n" +
                               Source(8) + ": Assertion failed: id = c\n");
  EXPECT_EQ(scriptRun.ExitCode(), 1);
}

// A loop that would run for long ends with the pass when the queue is cleared by hand or at the
// first line not done with stop on error; a paused queue takes no action meanwhile.
TEST_F(BlockScriptRunTest, ClearingOrAStopOnErrorEndsTheLoops) {
  Start("while that id = busy\n  click element that id = a\nend\n");
  for (int tick = 0; tick < 5; ++tick) Tick();
  queue.Pause(true);
  Tick();
  scriptRun.OnQueueIdle();
  EXPECT_EQ(queue.PendingLines(), 1);
  scriptRun.OnQueueCleared(queue.Clear());
  queue.Pause(false);
  Tick();
  EXPECT_TRUE(scriptRun.Done());
  EXPECT_FALSE(scriptRun.ActionsLeft());
  scriptRun.Report();
  EXPECT_EQ(summary.str(),
            "lines run: 5, done: 5, not found: 0, other: 0, dropped: 1, elapsed: 0.0 s\n");

  summary.str("");
  ran.clear();
  CScriptRun stopping{queue, AppendToQueue(), firstLoadTimer, log, summary, [this] { return now; }};
  run = &stopping;
  const ScriptFileRead read =
      ReadScriptProgramFile(dir, "repeat 50\n  click element that id = a\nend\n");
  ScriptPlan plan{"", {}, true, true};
  plan.program = read.program;
  stopping.QueueAfterFirstLoad(std::move(plan));
  stopping.OnFirstLoad();
  answers = {LineOutcome::kDone, LineOutcome::kOther};
  for (int tick = 0; tick < 10 && !stopping.Done(); ++tick) {
    queue.OnTimer(0);
    stopping.OnQueueIdle();
  }
  EXPECT_TRUE(stopping.Done());
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_EQ(Messages().back(),
            "Stopped at a line not done (" + Source(2) + "): the rest of the pass dropped");
}

// A signal before the first load counts the lines of one pass, block lines that count included.
TEST_F(BlockScriptRunTest, ASignalBeforeTheFirstLoadCountsTheLinesOfAPass) {
  const ScriptFileRead read =
      ReadScriptProgramFile(dir, "repeat 3\n  click element that id = a\nend\necho x\nstop\n");
  ScriptPlan plan{"", {}, true, false};
  plan.program = read.program;
  scriptRun.QueueAfterFirstLoad(std::move(plan));
  scriptRun.Report(true);
  EXPECT_EQ(summary.str(),
            "lines run: 0, done: 0, not found: 0, other: 0, dropped: 2, elapsed: 0.0 s\n");
}

// The number is taken after the last colon, so a file name may hold one itself: "a:b.txt:14" gives
// line14. A trailing slash is not doubled, and without a time the stamp is left out.
TEST(ErrorScreenshotPathTest, NamesTheTimeAndTheLine) {
  const std::tm time = LocalTime(2008, 3, 5, 12, 34, 56);
  EXPECT_EQ(ErrorScreenshotPath("shots", time, "a:b.txt:14"), "shots/20080305-123456-line14.png");
  EXPECT_EQ(ErrorScreenshotPath("/tmp/", time, "s.txt:2"), "/tmp/20080305-123456-line2.png");
  EXPECT_EQ(ErrorScreenshotPath("d", std::nullopt, "s.txt:2"), "d/line2.png");
}

}  // namespace
