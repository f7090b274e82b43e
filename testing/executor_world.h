#pragma once

// The world of an executor in the unit tests and the fuzzer: an in-memory page and panes, and an
// activity log at a fixed time in a temporary directory.

#include <string>
#include <vector>

#include "engine/execute_command.h"
#include "log/activity_log.h"
#include "testing/fixed_clock.h"
#include "testing/memory_page.h"
#include "testing/memory_panes.h"
#include "testing/test_support.h"

class CExecutorWorld {
 public:
  CExecutorWorld() { clock.now = LocalTime(2008, 3, 5, 9, 8, 7); }

  // The messages logged so far, oldest first, without their time stamps.
  std::vector<std::string> Logged() const {
    return LoggedMessages(ReadWholeFile(dir.Dir() + "log20080305.log"));
  }

  CTempDir dir;
  CFixedClock clock;
  CMemoryPage page;
  CMemoryPanes panes;
  CActivityLog log{clock, panes, dir.Dir()};
  CommandContext ctx{page, panes, log, page};
};
