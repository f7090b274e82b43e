/*
 * Feeds outcomes into a tally and checks the summary text, the failure flag and the exit status
 * that come out.
 */
#include "tasks/run_tally.h"

#include <gtest/gtest.h>

namespace {

TEST(RunTallyTest, CountsEachEndingAndLeavesRetriesOut) {
  CRunTally tally;
  for (LineOutcome outcome : {LineOutcome::kDone, LineOutcome::kBusy, LineOutcome::kBusy,
                              LineOutcome::kDone, LineOutcome::kNotFound, LineOutcome::kOther})
    tally.Count(outcome);
  // Six outcomes go in, but the two kBusy ones leave no trace, so 4 lines ran.
  EXPECT_EQ(tally.Summary(12.34), "lines run: 4, done: 2, not found: 1, other: 1, elapsed: 12.3 s");
  tally.CountDropped(3);
  // Dropped lines get their own figure and leave "lines run" at 4.
  EXPECT_EQ(tally.Summary(0),
            "lines run: 4, done: 2, not found: 1, other: 1, dropped: 3, elapsed: 0.0 s");
}

TEST(RunTallyTest, ExitStatusIsZeroOnlyWhenEveryLineWasDone) {
  struct Case {
    std::vector<LineOutcome> outcomes;
    bool linesLeft;
    int status;
    // It comes last with a default, so only the case that drops lines has to name it.
    int dropped = 0;
  };
  const Case cases[] = {
      {{}, false, 0},
      {{LineOutcome::kDone, LineOutcome::kBusy, LineOutcome::kDone}, false, 0},
      {{LineOutcome::kDone}, true, 1},
      {{LineOutcome::kNotFound, LineOutcome::kDone}, false, 1},
      {{LineOutcome::kDone, LineOutcome::kOther}, false, 1},
      // Lines dropped unrun are not done.
      {{LineOutcome::kDone}, false, 1, 2},
  };
  for (const Case& c : cases) {
    CRunTally tally;
    for (LineOutcome outcome : c.outcomes) tally.Count(outcome);
    tally.CountDropped(c.dropped);
    EXPECT_EQ(tally.ExitStatus(c.linesLeft), c.status) << tally.Summary(0);
    // Lines left over give status 1 without making Failed() true.
    EXPECT_EQ(tally.Failed(), c.status == 1 && !c.linesLeft);
  }
}

}  // namespace
