#include "tasks/queue_runner.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class RecordingTimer : public ITimer {
 public:
  void Set(int periodMs) override { events.push_back("set " + std::to_string(periodMs)); }
  void Kill() override { events.push_back("kill"); }
  Lines events;
};

// A runner whose executor answers from a script (true once the script is used up) and records
// every line it is given.
class QueueRunnerTest : public testing::Test {
 protected:
  void StartWith(const char* queue) {
    timer.events.clear();
    log.clear();
    handedOver.clear();
    runner.m_strQueue = queue;
  }

  bool RunQueued(std::string line) {
    handedOver.push_back(std::move(line));
    if (answers.empty()) return true;
    const bool done = answers.front();
    answers.pop_front();
    return done;
  }

  RecordingTimer timer;
  Lines log;
  Lines handedOver;
  std::deque<bool> answers;
  CFixedClock clock;
  CQueueRunner runner{timer, clock, [this](const std::string& text) { log.push_back(text); },
                      [this](std::string line) { return RunQueued(std::move(line)); }};
};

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
      {"wait\n", ""}, {"wait", ""}, {"wait 5\nclick\n", "click\n"}, {"waiting\n", ""}};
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
  answers = {false, false, false, true};
  runner.m_strQueue = "click a\nclick b\n";

  for (int tick = 0; tick < 3; ++tick) {
    runner.OnTimer(0);
    EXPECT_EQ(runner.m_strQueue, "click a\nclick b\n");
  }
  runner.OnTimer(0);

  EXPECT_EQ(handedOver, Lines(4, "click a"));
  EXPECT_EQ(runner.m_strQueue, "click b\n");
  EXPECT_EQ(timer.events.size(), 8u);
  EXPECT_EQ(timer.events.back(), "set 100");
}

// The clock, not the number of tries, decides: a line that found the page busy for two minutes
// in a row is dropped with a message, and the next line starts its own count.
TEST_F(QueueRunnerTest, ALineBusyForTwoMinutesInARowIsDropped) {
  std::tm now{};
  now.tm_year = 108;
  now.tm_mon = 2;
  now.tm_mday = 5;
  now.tm_hour = 9;
  now.tm_isdst = -1;
  auto at = [&](int seconds) {
    std::tm later = now;
    later.tm_sec = seconds;
    clock.now = later;
  };
  StartWith("click a\nclick b\n");
  answers = {false, false, false, false, false, true};
  const struct {
    int second;
    const char* queue;
  } ticks[] = {
      {0, "click a\nclick b\n"}, {119, "click a\nclick b\n"}, {120, "click b\n"},
      {200, "click b\n"},        {319, "click b\n"},          {320, ""},
  };
  for (const auto& tick : ticks) {
    SCOPED_TRACE(tick.second);
    at(tick.second);
    runner.OnTimer(0);
    EXPECT_EQ(runner.m_strQueue, tick.queue);
  }
  EXPECT_EQ(log, Lines{"Explorer is busy for 120 s: line dropped"});
  EXPECT_EQ(timer.events.back(), "set 100");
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

}  // namespace
