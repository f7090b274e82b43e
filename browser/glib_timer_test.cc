// Timer 0 on the default main context, as the queue uses it.
#include "browser/glib_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "browser/main_loop_wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr int kWaitMs = 10000;

void RunLoopFor(int ms) {
  WaitOnMainContext([] { return false; }, ms);
}

// The pacing between two lines is at least the period: no tick comes sooner than a whole
// number of periods after the timer was set.
TEST(GlibTimerTest, TicksComeAWholePeriodApartAndNeverSooner) {
  std::vector<Clock::time_point> ticks;
  CGlibTimer timer([&] { ticks.push_back(Clock::now()); });
  const Clock::time_point set = Clock::now();
  timer.Set(30);
  ASSERT_TRUE(WaitOnMainContext([&] { return ticks.size() == 3; }, kWaitMs));
  timer.Kill();
  for (size_t i = 0; i < ticks.size(); ++i)
    EXPECT_GE(ticks[i] - set, milliseconds(30) * (i + 1)) << "tick " << i;
}

// The queue's way: the handler stops the timer while its line runs and sets it again after;
// setting it again starts the wait anew, and a killed timer stays quiet.
TEST(GlibTimerTest, SettingAgainRestartsTheWaitAndKillingStopsIt) {
  std::vector<Clock::time_point> ticks, sets;
  CGlibTimer* timer = nullptr;
  CGlibTimer queueTimer([&] {
    ticks.push_back(Clock::now());
    timer->Kill();
    if (ticks.size() == 3) return;
    sets.push_back(Clock::now());
    timer->Set(20);
  });
  timer = &queueTimer;
  queueTimer.Set(60);
  RunLoopFor(30);
  sets.push_back(Clock::now());
  queueTimer.Set(60);
  ASSERT_TRUE(WaitOnMainContext([&] { return ticks.size() == 3; }, kWaitMs));
  EXPECT_GE(ticks[0] - sets[0], milliseconds(60));
  EXPECT_GE(ticks[1] - sets[1], milliseconds(20));
  EXPECT_GE(ticks[2] - sets[2], milliseconds(20));
  RunLoopFor(100);
  EXPECT_EQ(ticks.size(), 3u);
}

// Periods that passed while the loop was held make one tick, not a burst of them; a timer that
// ends while set leaves nothing behind on the loop.
TEST(GlibTimerTest, PeriodsMissedWhileTheLoopWasHeldMakeOneTick) {
  int ticks = 0;
  {
    CGlibTimer timer([&] { ++ticks; });
    timer.Set(5);
    std::this_thread::sleep_for(milliseconds(60));
    ASSERT_TRUE(WaitOnMainContext([&] { return ticks > 0; }, kWaitMs));
    EXPECT_EQ(ticks, 1);
  }
  RunLoopFor(30);
  EXPECT_EQ(ticks, 1);
}

}  // namespace
