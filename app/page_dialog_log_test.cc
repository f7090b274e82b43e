/*
 * Runs dialog counts on both sides of the limit of 100 through a log kept in memory, and compares
 * its size and last lines.
 */
#include "app/page_dialog_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_log.h"

namespace {

// Each line's count starts again: a command after a flood logs its own dialogs.
TEST(PageDialogLogTest, DialogsPastAHundredInALineAreCountedInOneLogLine) {
  struct Case {
    int dialogs;
    std::vector<std::string> tail;  // the log's last lines after the line ended
  };
  const Case cases[] = {
      {0, {}},
      {100, {"Page confirm answered Cancel: 100"}},
      {101, {"Page confirm answered Cancel: 100", "Page dialogs answered without a log line: 1"}},
      {29643,
       {"Page confirm answered Cancel: 100", "Page dialogs answered without a log line: 29543"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogs);
    CMemoryLog log;
    CPageDialogLog dialogs(log);
    for (int i = 1; i <= c.dialogs; ++i)
      dialogs.Answered("Page confirm answered Cancel: " + std::to_string(i));
    dialogs.EndOfLine();
    // For 101 dialogs: 100 lines of their own plus one summary, 101 in all.
    EXPECT_EQ(log.lines.size(), std::min(c.dialogs, 100) + (c.dialogs > 100 ? 1u : 0u));
    // Without dialogs the log stays empty, and the check of the next line is skipped too.
    if (c.tail.empty()) continue;
    EXPECT_EQ(std::vector<std::string>(log.lines.end() - static_cast<long>(c.tail.size()),
                                       log.lines.end()),
              c.tail);

    // Had the count carried over from 100 or more, this dialog would go unlogged.
    dialogs.Answered("Page alert answered OK: next");
    dialogs.EndOfLine();
    EXPECT_EQ(log.lines.back(), "Page alert answered OK: next");
  }
}

}  // namespace
