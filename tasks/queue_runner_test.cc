#include "tasks/queue_runner.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/fixed_clock.h"
#include "testing/timers.h"

namespace {

using Lines = std::vector<std::string>;

// A runner whose executor and search answer from scripts (done once a script is used up) and
// record every line they are given; the lines that end are recorded with their outcome.
class QueueRunnerTest : public testing::Test {
 protected:
  void StartWith(const char* queue) {
    timer.events.clear();
    log.clear();
    handedOver.clear();
    ended.clear();
    endedSources.clear();
    runner.m_strQueue = queue;
  }

  static LineOutcome Answer(std::deque<LineOutcome>& from) {
    if (from.empty()) return LineOutcome::kDone;
    const LineOutcome outcome = from.front();
    from.pop_front();
    return outcome;
  }

  LineOutcome RunQueued(std::string line) {
    handedOver.push_back(std::move(line));
    return Answer(answers);
  }

  // Sets the clock to the given second of a fixed minute.
  void At(int second) {
    std::tm now{};
    now.tm_year = 108;
    now.tm_mon = 2;
    now.tm_mday = 5;
    now.tm_hour = 9;
    now.tm_sec = second;
    now.tm_isdst = -1;
    clock.now = now;
  }

  LineOutcome Find(const std::string& line) {
    searched.push_back(line);
    return Answer(found);
  }

  CRecordingTimer timer;
  Lines log;
  Lines handedOver;
  Lines searched;
  std::vector<LineOutcome> ended;
  Lines endedSources;
  std::deque<LineOutcome> answers;
  std::deque<LineOutcome> found;
  std::function<void()> whileRunning;  // called inside the executor, when set
  CFixedClock clock;
  CQueueRunner runner{timer,
                      clock,
                      [this](const std::string& text) { log.push_back(text); },
                      [this](std::string line) {
                        if (whileRunning) whileRunning();
                        return RunQueued(std::move(line));
                      },
                      [this](const std::string& line) { return Find(line); },
                      [this](LineOutcome outcome, const std::string& source) {
                        ended.push_back(outcome);
                        endedSources.push_back(source);
                      }};
};

constexpr LineOutcome kBusy = LineOutcome::kBusy;
constexpr LineOutcome kDone = LineOutcome::kDone;
constexpr LineOutcome kNotFound = LineOutcome::kNotFound;
constexpr LineOutcome kOther = LineOutcome::kOther;

TEST_F(QueueRunnerTest, EmptyQueueTouchesNeitherTimerNorLog) {
  runner.OnTimer(0);

  EXPECT_TRUE(timer.events.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(handedOver.empty());
}

TEST_F(QueueRunnerTest, OtherTimerIdsLeaveTheQueueAlone) {
  runner.m_strQueue = "click element that className = zl\n";

  runner.OnTimer(1);
  runner.OnTimer(-1);

  EXPECT_EQ(runner.m_strQueue, "click element that className = zl\n");
  EXPECT_TRUE(timer.events.empty());
  EXPECT_TRUE(handedOver.empty());
}

TEST_F(QueueRunnerTest, WaitLinePausesForASecond) {
  struct Case {
    const char* queue;
    const char* rest;
  };
  const Case cases[] = {
      {"wait\n", ""}, {"wait", ""}, {"wait  \nclick\n", "click\n"}, {"wait 1\n", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    StartWith(c.queue);

    runner.OnTimer(0);

    EXPECT_EQ(log, Lines{"wait"});
    EXPECT_EQ(timer.events, (Lines{"kill", "set 1000"}));
    EXPECT_EQ(runner.m_strQueue, c.rest);
    EXPECT_TRUE(handedOver.empty());
  }
}

TEST_F(QueueRunnerTest, HeadLineIsHandedOverUpToItsLineFeed) {
  struct Case {
    const char* queue;
    const char* line;
    const char* rest;
  };
  const Case cases[] = {
      {"click a\r\nclick b\n", "click a\r", "click b\n"},
      {"last line", "last line", ""},
      // A line feed at the very start does not end a line: the queue goes over whole.
      {"\nclick b\n", "\nclick b\n", ""},
      {"\n", "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    StartWith(c.queue);

    runner.OnTimer(0);

    EXPECT_EQ(handedOver, Lines{c.line});
    EXPECT_EQ(runner.m_strQueue, c.rest);
    EXPECT_EQ(timer.events, (Lines{"kill", "set 100"}));
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(QueueRunnerTest, CommandThenWaitThenIdle) {
  runner.m_strQueue = "click element that className = zy\nwait\n";

  runner.OnTimer(0);
  EXPECT_EQ(handedOver, Lines{"click element that className = zy"});
  EXPECT_EQ(runner.m_strQueue, "wait\n");
  runner.OnTimer(0);
  EXPECT_EQ(runner.m_strQueue, "");
  runner.OnTimer(0);

  EXPECT_EQ(handedOver.size(), 1u);
  EXPECT_EQ(log, Lines{"wait"});
  EXPECT_EQ(timer.events, (Lines{"kill", "set 100", "kill", "set 1000"}));
}

TEST_F(QueueRunnerTest, EmptyLineJoinsTheRestOfTheQueue) {
  runner.m_strQueue = "one\n\nlast";

  runner.OnTimer(0);
  EXPECT_EQ(runner.m_strQueue, "\nlast");
  runner.OnTimer(0);

  EXPECT_EQ(handedOver, (Lines{"one", "\nlast"}));
  EXPECT_EQ(runner.m_strQueue, "");
}

TEST_F(QueueRunnerTest, BusyLineIsRetriedUntilDone) {
  answers = {kBusy, kBusy, kBusy, kNotFound};
  runner.m_strQueue = "click a\nclick b\n";

  for (int tick = 0; tick < 3; ++tick) {
    runner.OnTimer(0);
    EXPECT_EQ(runner.m_strQueue, "click a\nclick b\n");
  }
  runner.OnTimer(0);

  EXPECT_EQ(handedOver, Lines(4, "click a"));
  EXPECT_EQ(runner.m_strQueue, "click b\n");
  EXPECT_EQ(ended, std::vector<LineOutcome>{kNotFound});
  EXPECT_EQ(timer.events.size(), 8u);
  EXPECT_EQ(timer.events.back(), "set 100");
}

// The clock, not the number of tries, decides: a line that found the page busy for two minutes
// in a row is dropped with a message, and the next line starts its own count.
// A line dropped for being busy has not done its action: it ends as other.
TEST_F(QueueRunnerTest, ALineBusyForTwoMinutesInARowIsDropped) {
  StartWith("click a\nclick b\n");
  answers = {kBusy, kBusy, kBusy, kBusy, kBusy, kDone};
  const struct {
    int second;
    const char* queue;
  } ticks[] = {
      {0, "click a\nclick b\n"}, {119, "click a\nclick b\n"}, {120, "click b\n"},
      {200, "click b\n"},        {319, "click b\n"},          {320, ""},
  };
  for (const auto& tick : ticks) {
    SCOPED_TRACE(tick.second);
    At(tick.second);
    runner.OnTimer(0);
    EXPECT_EQ(runner.m_strQueue, tick.queue);
  }
  EXPECT_EQ(log, Lines{"Explorer is busy for 120 s: line dropped"});
  EXPECT_EQ(ended, (std::vector<LineOutcome>{kOther, kDone}));
  EXPECT_EQ(timer.events.back(), "set 100");
}

// Time paused is no time busy, and a cleared queue's next line starts its own count.
TEST_F(QueueRunnerTest, APauseOrAClearStartsTheBusyCountAgain) {
  StartWith("click a\n");
  answers.assign(4, kBusy);
  At(0);
  runner.OnTimer(0);
  runner.Pause(true);
  runner.Pause(false);
  At(119);
  runner.OnTimer(0);
  At(120);
  runner.OnTimer(0);
  EXPECT_EQ(runner.m_strQueue, "click a\n");

  EXPECT_EQ(runner.Clear(), 1);
  runner.Append("click b\n");
  At(240);
  runner.OnTimer(0);
  EXPECT_EQ(runner.m_strQueue, "click b\n");
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(ended.empty());
}

TEST_F(QueueRunnerTest, AppendKeepsLinesApart) {
  runner.Append("click a");
  runner.Append("click b\nwait\n");

  EXPECT_EQ(runner.m_strQueue, "click a\nclick b\nwait\n");
  EXPECT_EQ(runner.PendingLines(), 3);
}

TEST_F(QueueRunnerTest, PendingLinesCountsAnOpenLastLine) {
  struct Case {
    const char* queue;
    int lines;
  };
  const Case cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\n\nb", 3}, {"\n", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    runner.m_strQueue = c.queue;
    EXPECT_EQ(runner.PendingLines(), c.lines);
  }
}

TEST_F(QueueRunnerTest, WaitForSecondsLetsThatManyTicksPass) {
  StartWith("wait 3\nclick\n");

  runner.OnTimer(0);
  EXPECT_EQ(log, Lines{"wait 3"});
  EXPECT_EQ(timer.events, (Lines{"kill", "set 1000"}));
  EXPECT_EQ(ended, std::vector<LineOutcome>{kDone});
  for (int tick = 0; tick < 2; ++tick) {
    runner.OnTimer(0);
    EXPECT_FALSE(runner.Idle());
  }
  EXPECT_TRUE(handedOver.empty());
  EXPECT_EQ(timer.events.size(), 2u);
  runner.OnTimer(0);
  EXPECT_EQ(handedOver, Lines{"click"});

  // A wait at the end of the queue still runs its time out.
  StartWith("wait 2\n");
  runner.OnTimer(0);
  runner.OnTimer(0);
  EXPECT_FALSE(runner.Idle());
  runner.OnTimer(0);
  EXPECT_TRUE(runner.Idle());
}

TEST_F(QueueRunnerTest, BadWaitIsDroppedWithAMessage) {
  const std::string seconds = "Bad wait: seconds must be 1 to 3600";
  const std::string until = "Bad wait: wait until needs conditions";
  struct Case {
    const char* line;
    std::string message;
  };
  const Case cases[] = {
      {"wait 0", seconds},
      {"wait -1", seconds},
      {"wait 99999", seconds},
      {"wait 3601", seconds},
      {"wait 1.5", "Bad wait: 1.5 is not a whole number of seconds"},
      {"wait 2.5", "Bad wait: 2.5 is not a whole number of seconds"},
      {"wait 2x", "Bad wait: 2x is not a whole number of seconds"},
      {"wait x", "Bad wait: x is not a whole number of seconds"},
      {"wait abc", "Bad wait: abc is not a whole number of seconds"},
      {"wait - 1", "Bad wait: - 1 is not a whole number of seconds"},
      {"wait 99999999999999999999", seconds},
      {"wait until", until},
      {"wait until that", until},
      {"wait until that   ", until},
      {"wait until id = a", until},
      // A first word that is "wait" in another case or with more glued on.
      {"waitx", "Bad wait: waitx is not wait"},
      {"waiting", "Bad wait: waiting is not wait"},
      {"WAIT 2", "Bad wait: WAIT is not wait"},
      {"Wait", "Bad wait: Wait is not wait"},
      {"wAiT until that id = a", "Bad wait: wAiT is not wait"},
      {"wait\t2", "Bad wait: wait\t2 is not wait"},
      {"wait untilx that id = a", "Bad wait: untilx that id = a is not a whole number of seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StartWith((std::string(c.line) + "\nclick\n").c_str());

    runner.OnTimer(0);

    EXPECT_EQ(log, (Lines{c.line, c.message}));
    EXPECT_EQ(runner.m_strQueue, "click\n");
    EXPECT_EQ(ended, std::vector<LineOutcome>{kOther});
    EXPECT_EQ(timer.events, (Lines{"kill", "set 100"}));
    EXPECT_TRUE(handedOver.empty());
    EXPECT_TRUE(searched.empty());
  }
  StartWith("wait 3600\n");
  runner.OnTimer(0);
  EXPECT_EQ(log, Lines{"wait 3600"});
}

// A first word that does not begin with the four letters of "wait" goes to the executor, which
// says what it makes of the line.
TEST_F(QueueRunnerTest, OtherFirstWordsGoToTheExecutor) {
  for (const char* line : {"wai 2", "await 2", " wait 2", "click element that id = wait", "w"}) {
    SCOPED_TRACE(line);
    StartWith((std::string(line) + "\n").c_str());
    runner.OnTimer(0);
    EXPECT_EQ(handedOver, Lines{line});
    EXPECT_TRUE(log.empty());
  }
}

// A wait line is read with its variables replaced; the log keeps it as written, and the search
// of a "wait until" gets it as written too, since the search replaces them itself.
TEST_F(QueueRunnerTest, WaitLinesAreReadWithTheirVariablesReplaced) {
  runner.SetExpand([](std::string_view line) {
    std::string expanded(line);
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"${n}", "2"},
                                      {"${bad}", "2.5"},
                                      {"${cond}", "until that id = a"}}) {
      for (size_t at; (at = expanded.find(name)) != std::string::npos;)
        expanded.replace(at, name.size(), value);
    }
    return expanded;
  });
  StartWith("wait ${n}\n");
  runner.OnTimer(0);
  EXPECT_EQ(log, Lines{"wait ${n}"});
  runner.OnTimer(0);
  EXPECT_FALSE(runner.Idle());
  runner.OnTimer(0);
  EXPECT_TRUE(runner.Idle());

  StartWith("wait ${bad}\n");
  runner.OnTimer(0);
  EXPECT_EQ(log, (Lines{"wait ${bad}", "Bad wait: 2.5 is not a whole number of seconds"}));
  EXPECT_EQ(ended, std::vector<LineOutcome>{kOther});

  StartWith("wait ${cond}\n");
  runner.OnTimer(0);
  EXPECT_EQ(searched, Lines{"wait ${cond}"});
  EXPECT_EQ(log, (Lines{"wait ${cond}", "Ok"}));
}

// Each line ends with the source it was appended with; lines appended without one, or put into
// the queue by hand, have none.
TEST_F(QueueRunnerTest, LinesEndWithTheirSources) {
  StartWith("by hand\n");
  answers = {kNotFound};
  runner.Append("click a\nwait\nwait 0\n", {"f:1", "f:2", "f:4"});
  runner.Append("click b");
  runner.Append("click c\n", {"g:7"});
  EXPECT_EQ(runner.HeadSource(), "");
  for (int tick = 0; tick < 10 && !runner.Idle(); ++tick) runner.OnTimer(0);

  EXPECT_EQ(endedSources, (Lines{"", "f:1", "f:2", "f:4", "", "g:7"}));
  EXPECT_EQ(ended, (std::vector<LineOutcome>{kNotFound, kDone, kDone, kOther, kDone, kDone}));

  // A clear keeps the source of the line that runs.
  StartWith("");
  runner.Append("click a\nclick b\n", {"f:1", "f:2"});
  whileRunning = [this] { runner.Clear(); };
  runner.OnTimer(0);
  whileRunning = nullptr;
  EXPECT_EQ(endedSources, Lines{"f:1"});
  runner.Append("click c\n", {"f:9"});
  EXPECT_EQ(runner.HeadSource(), "f:9");
}

// The pause after a script's line (one with a source) is the pace, whatever its outcome; lines
// queued by hand, and the tries again of a busy line, keep the queue's own period.
TEST_F(QueueRunnerTest, ThePaceFollowsEachLineOfAScript) {
  for (const int pace : {0, 250}) {
    SCOPED_TRACE(pace);
    runner.SetPace(pace);
    StartWith("");
    answers = {kBusy, kNotFound};
    runner.Append("click a\nwait 0\n", {"f:1", "f:2"});
    runner.Append("click b\n");
    for (int tick = 0; tick < 4; ++tick) runner.OnTimer(0);
    const std::string paced = "set " + std::to_string(pace);
    EXPECT_EQ(timer.events,
              (Lines{"kill", "set 100", "kill", paced, "kill", paced, "kill", "set 100"}));
  }
}

// With a timeout, a line whose element is missing is tried again (the executor answers busy
// while MayRetryNotFound holds) until the time is up, counted from its first try on the clock
// that its busy answers share; the try after that ends it. The next line has its own time.
TEST_F(QueueRunnerTest, ATimeoutTriesAMissAgainUntilItsTimeIsUp) {
  std::vector<bool> mayRetry;
  whileRunning = [&] { mayRetry.push_back(runner.MayRetryNotFound()); };
  StartWith("click a\nclick b\nclick c\n");
  At(0);
  runner.OnTimer(0);
  EXPECT_EQ(mayRetry, std::vector<bool>{false});  // no timeout: no try again

  runner.SetTimeout(5);
  mayRetry.clear();
  answers = {kBusy, kBusy, kBusy, kNotFound, kBusy};
  for (const int second : {10, 12, 14, 15, 15}) {
    At(second);
    runner.OnTimer(0);
  }
  EXPECT_EQ(mayRetry, (std::vector<bool>{true, true, true, false, true}));
  EXPECT_EQ(ended, (std::vector<LineOutcome>{kDone, kNotFound}));
  EXPECT_EQ(handedOver, (Lines{"click a", "click b", "click b", "click b", "click b", "click c"}));
}

TEST_F(QueueRunnerTest, WaitUntilPollsUntilAnElementMatches) {
  const char* line = "wait until that id = late AND title have 2";
  StartWith((std::string(line) + "\nclick\n").c_str());
  found = {kNotFound, kBusy, kDone};

  for (int tick = 0; tick < 3; ++tick) runner.OnTimer(0);

  EXPECT_EQ(searched, Lines(3, line));
  EXPECT_EQ(log, (Lines{line, "Ok"}));
  EXPECT_EQ(timer.events, (Lines{"kill", "set 500", "kill", "set 500", "kill", "set 100"}));
  EXPECT_EQ(ended, std::vector<LineOutcome>{kDone});
  EXPECT_EQ(runner.m_strQueue, "click\n");
  EXPECT_TRUE(handedOver.empty());
}

// The search tells of conditions that cannot be read (and logs why): no poll follows.
TEST_F(QueueRunnerTest, WaitUntilWithUnreadableConditionsEndsAtOnceAsNotFound) {
  StartWith("wait until that id ~ x\nclick\n");
  found = {kOther};

  runner.OnTimer(0);

  EXPECT_EQ(searched, Lines{"wait until that id ~ x"});
  EXPECT_EQ(log, Lines{"wait until that id ~ x"});
  EXPECT_EQ(ended, std::vector<LineOutcome>{kNotFound});
  EXPECT_EQ(runner.m_strQueue, "click\n");
  EXPECT_EQ(timer.events.back(), "set 100");
}

TEST_F(QueueRunnerTest, WaitUntilEndsAsNotFoundAfterTenSeconds) {
  StartWith("wait until that id = never\n");
  found.assign(100, kNotFound);

  int waitedMs = 0;
  while (ended.empty() && searched.size() < 100) {
    runner.OnTimer(0);
    if (timer.events.back() == "set 500") waitedMs += 500;
  }

  EXPECT_EQ(searched.size(), 21u);
  EXPECT_EQ(waitedMs, 10000);
  EXPECT_EQ(log, (Lines{"wait until that id = never", "Element not found"}));
  EXPECT_EQ(ended, std::vector<LineOutcome>{kNotFound});
  EXPECT_TRUE(runner.Idle());
}

TEST_F(QueueRunnerTest, PauseTakesNoLineAndHoldsAWait) {
  StartWith("click a\nwait 2\nclick b\n");
  runner.Pause(true);
  runner.OnTimer(0);
  EXPECT_TRUE(handedOver.empty());
  EXPECT_TRUE(timer.events.empty());
  EXPECT_EQ(runner.PendingLines(), 3);

  runner.Pause(false);
  runner.OnTimer(0);  // click a
  runner.OnTimer(0);  // wait 2
  runner.Pause(true);
  for (int tick = 0; tick < 5; ++tick) runner.OnTimer(0);
  EXPECT_EQ(handedOver, Lines{"click a"});
  runner.Pause(false);
  runner.OnTimer(0);
  EXPECT_EQ(handedOver, Lines{"click a"});
  runner.OnTimer(0);
  EXPECT_EQ(handedOver, (Lines{"click a", "click b"}));

  // Paused while a line runs: that line ends, the next one waits.
  StartWith("click c\nclick d\n");
  whileRunning = [this] { runner.Pause(true); };
  runner.OnTimer(0);
  whileRunning = nullptr;
  runner.OnTimer(0);
  EXPECT_EQ(handedOver, Lines{"click c"});
  EXPECT_EQ(runner.m_strQueue, "click d\n");
  runner.Pause(false);
}

TEST_F(QueueRunnerTest, ClearDropsThePendingLinesAndAWait) {
  StartWith("a\nb\nlast");
  EXPECT_EQ(runner.Clear(), 3);
  EXPECT_TRUE(runner.Idle());

  StartWith("wait 100\nb\n");
  runner.OnTimer(0);
  EXPECT_EQ(runner.Clear(), 1);
  EXPECT_TRUE(runner.Idle());

  StartWith("wait until that id = never\nb\n");
  found.assign(5, kNotFound);
  runner.OnTimer(0);
  EXPECT_EQ(runner.Clear(), 2);
  runner.Append("c\n");
  runner.OnTimer(0);
  EXPECT_EQ(searched.size(), 1u);
  EXPECT_EQ(handedOver, Lines{"c"});
  found.clear();

  // Cleared from inside the running line: that line ends and takes no other with it.
  StartWith("x\ny\nz\n");
  int dropped = -1;
  whileRunning = [&] {
    dropped = runner.Clear();
    runner.Append("new\n");
  };
  runner.OnTimer(0);
  whileRunning = nullptr;
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(runner.m_strQueue, "new\n");
  EXPECT_EQ(ended, std::vector<LineOutcome>{kDone});
}

}  // namespace
