#include "log/activity_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/fixed_clock.h"
#include "testing/memory_panes.h"
#include "testing/test_support.h"

namespace {

class ActivityLogTest : public ::testing::Test {
 protected:
  ActivityLogTest() { clock.now = LocalTime(2008, 3, 5, 12, 34, 56); }

  std::string FileOf(const std::string& date) const { return dir.Dir() + "log" + date + ".log"; }

  // The pane's lines, top first.
  std::vector<std::string> PaneLines() const {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (auto found = panes.log.find("\r\n"); found != std::string::npos;
         found = panes.log.find("\r\n", start)) {
      lines.push_back(panes.log.substr(start, found - start));
      start = found + 2;
    }
    if (start < panes.log.size()) lines.push_back(panes.log.substr(start));
    return lines;
  }

  CTempDir dir;
  CFixedClock clock;
  CMemoryPanes panes;
  CActivityLog log{clock, panes, dir.Dir()};
};

TEST_F(ActivityLogTest, FirstLineGoesToPaneAndDailyFile) {
  log.WriteLog("Element clicked");
  EXPECT_EQ(panes.log, "12:34:56\tElement clicked\r\n");
  EXPECT_EQ(ReadWholeFile(FileOf("20080305")), "12:34:56\tElement clicked\n");
}

TEST_F(ActivityLogTest, EmptyMessageLeavesTimeAndTab) {
  log.WriteLog("");
  EXPECT_EQ(panes.log, "12:34:56\t\r\n");
  EXPECT_EQ(ReadWholeFile(FileOf("20080305")), "12:34:56\t\n");
}

// The file keeps a long record whole; the pane shows its first 4,096 characters.
TEST_F(ActivityLogTest, PaneShowsTheStartOfALongMessage) {
  std::string message;
  for (int i = 0; i < 5000; ++i) message += "势";
  log.WriteLog(message);
  EXPECT_EQ(ReadWholeFile(FileOf("20080305")), "12:34:56\t" + message + "\n");
  // The time stamp and the tab are 9 of the characters.
  EXPECT_EQ(panes.log, "12:34:56\t" + message.substr(0, (4096 - 9) * 3) + "\r\n");
}

TEST_F(ActivityLogTest, PaneKeepsHundredLinesNewestOnTop) {
  for (int i = 1; i <= 100; ++i) log.WriteLog("m" + std::to_string(i));
  std::vector<std::string> lines = PaneLines();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.front(), "12:34:56\tm100");
  EXPECT_EQ(lines.back(), "12:34:56\tm1");
  EXPECT_NE(panes.log.substr(panes.log.size() - 2), "\r\n");

  log.WriteLog("m101");
  lines = PaneLines();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.front(), "12:34:56\tm101");
  EXPECT_EQ(lines.back(), "12:34:56\tm2");
}

// A message's line break is written as an escape: the message stays one line of the pane, one
// record of the file and of the echo, and cannot pass for a line of its own.
TEST_F(ActivityLogTest, MessageWithLineBreakIsOneRecord) {
  std::ostringstream echo;
  log.EchoTo(&echo);
  for (int i = 1; i <= 99; ++i) log.WriteLog("m" + std::to_string(i));
  log.WriteLog("upper\r\nlower");
  std::vector<std::string> lines = PaneLines();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[0], "12:34:56\tupper\\r\\nlower");
  EXPECT_EQ(lines.back(), "12:34:56\tm1");
  EXPECT_THAT(ReadWholeFile(FileOf("20080305")),
              ::testing::EndsWith("\tm99\n12:34:56\tupper\\r\\nlower\n"));
  EXPECT_THAT(echo.str(), ::testing::EndsWith("\tm99\n12:34:56\tupper\\r\\nlower\n"));
  EXPECT_EQ(log.LastMessage(), "upper\\r\\nlower");
}

// Every control character of a message is written as a visible escape, in the file, the pane,
// the echo and its prefix alike; the time's tab is the log's own and stays.
TEST_F(ActivityLogTest, ControlCharactersAreWrittenAsEscapes) {
  struct Case {
    std::string message, written;
  };
  const Case cases[] = {
      {"\n23:59:59\tclick element that id = evil", "\\n23:59:59\\tclick element that id = evil"},
      {"\x1b[2J\x1b]0;title\x07red", "\\x1b[2J\\x1b]0;title\\x07red"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"\r", "\\r"},
      // Blanks, backslashes and characters past ASCII are text.
      {"a b\\n 聚义厅 \xC2\x85", "a b\\n 聚义厅 \xC2\x85"},
  };
  for (const Case& c : cases) {
    std::ostringstream echo;
    log.EchoTo(&echo);
    log.SetEchoPrefix("s\n.txt:1: ");
    panes.log.clear();
    std::filesystem::remove(FileOf("20080305"));
    log.WriteLog(c.message);
    EXPECT_EQ(ReadWholeFile(FileOf("20080305")), "12:34:56\t" + c.written + "\n") << c.written;
    EXPECT_EQ(panes.log, "12:34:56\t" + c.written + "\r\n");
    EXPECT_EQ(echo.str(), "12:34:56\ts\\n.txt:1: " + c.written + "\n");
  }
}

TEST_F(ActivityLogTest, UserTextStaysBelowAndCountsTowardTheLimit) {
  panes.log = "typed by the user";
  log.WriteLog("Ok");
  EXPECT_EQ(panes.log, "12:34:56\tOk\r\ntyped by the user");

  panes.log.clear();
  for (int i = 0; i < 120; ++i) panes.log += "u" + std::to_string(i) + "\r\n";
  log.WriteLog("Ok");
  std::vector<std::string> lines = PaneLines();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[0], "12:34:56\tOk");
  EXPECT_EQ(lines.back(), "u98");
}

// Enter in the pane inserts "\n" alone; such lines count like the log's own.
TEST_F(ActivityLogTest, LinesTypedIntoThePaneCountTowardTheLimit) {
  std::string typed;
  for (int i = 0; i < 120; ++i) typed += "u" + std::to_string(i) + "\n";
  panes.log = "12:00:00\tearlier\r\n" + typed;
  log.WriteLog("Ok");
  std::string kept;
  for (int i = 0; i < 98; ++i) kept += (i ? "\n" : "") + ("u" + std::to_string(i));
  EXPECT_EQ(panes.log, "12:34:56\tOk\r\n12:00:00\tearlier\r\n" + kept);
}

TEST_F(ActivityLogTest, MidnightStartsTheNextDaysFile) {
  clock.now = LocalTime(2008, 3, 5, 23, 59, 59);
  log.WriteLog("late");
  clock.now = LocalTime(2008, 3, 6, 0, 0, 0);
  log.WriteLog("early");
  EXPECT_EQ(ReadWholeFile(FileOf("20080305")), "23:59:59\tlate\n");
  EXPECT_EQ(ReadWholeFile(FileOf("20080306")), "00:00:00\tearly\n");
}

TEST_F(ActivityLogTest, FileAppendsOldestFirstAndKeepsWhatWasThere) {
  std::ofstream(FileOf("20080305")) << "earlier run\n";
  log.WriteLog("first");
  log.WriteLog("second");
  log.WriteLog("third");
  EXPECT_EQ(ReadWholeFile(FileOf("20080305")),
            "earlier run\n12:34:56\tfirst\n12:34:56\tsecond\n12:34:56\tthird\n");
  EXPECT_EQ(panes.log, "12:34:56\tthird\r\n12:34:56\tsecond\r\n12:34:56\tfirst\r\n");
}

TEST_F(ActivityLogTest, UnwritableDirectoryStillUpdatesPane) {
  const std::string missing = dir.Dir() + "missing/";
  CActivityLog elsewhere(clock, panes, missing);
  elsewhere.WriteLog("Ok");
  EXPECT_EQ(panes.log,
            "12:34:56\tOk\r\n12:34:56\tLog file not written: No such file or directory\r\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ActivityLogTest, NewFileIsReadableByItsOwnerOnly) {
  const mode_t old = umask(022);
  log.WriteLog("set element = secret that id = password");
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(FileOf("20080305").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A record that does not fit (a full disk, here a size limit on the files of this process) leaves
// nothing of itself behind: the next record starts on a line of its own.
TEST_F(ActivityLogTest, ARecordThatDoesNotFitLeavesNoPiece) {
  log.WriteLog("first");
  const std::string before = ReadWholeFile(FileOf("20080305"));
  {
    CFileSizeLimit limit(before.size() + 10);
    log.WriteLog("a message far longer than the ten bytes left");
  }
  EXPECT_EQ(ReadWholeFile(FileOf("20080305")), before);

  log.WriteLog("third");
  EXPECT_EQ(ReadWholeFile(FileOf("20080305")), before + "12:34:56\tthird\n");
}

// The first line that the day's file does not take leaves one note in the pane, not one a line.
TEST_F(ActivityLogTest, AFileThatFailsIsNotedInThePaneOnce) {
  struct Case {
    const char* what;
    std::function<void(const std::string& file)> spoil;
    rlim_t sizeLimit;  // 0: none
    const char* reason;
  };
  const Case cases[] = {
      {"a directory in its place", [](const std::string& file) { mkdir(file.c_str(), 0700); }, 0,
       "Is a directory"},
      {"a fifo in its place", [](const std::string& file) { mkfifo(file.c_str(), 0600); }, 0,
       "it is not a regular file"},
      {"a file size limit", [](const std::string&) {}, 20, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTempDir other;
    CActivityLog spoilt{clock, panes, other.Dir()};
    panes.log.clear();
    c.spoil(other.Dir() + "log20080305.log");
    {
      std::optional<CFileSizeLimit> limit;
      if (c.sizeLimit > 0) limit.emplace(c.sizeLimit);
      for (const char* message : {"first", "a message longer than the limit", "third"})
        spoilt.WriteLog(message);
    }
    const std::vector<std::string> lines = PaneLines();
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         std::string("12:34:56\tLog file not written: ") + c.reason),
              1);
  }
}

TEST_F(ActivityLogTest, NoTimeGivesEmptyPieces) {
  clock.now.reset();
  log.WriteLog("Ok");
  EXPECT_EQ(panes.log, "\tOk\r\n");
  EXPECT_EQ(ReadWholeFile(dir.Dir() + "log.log"), "\tOk\n");
}

// The pane's line limit looks for breaks from byte 2 on: without a time, an empty message puts
// the break after it at byte 1, where it is not counted, so the pane keeps one line more.
TEST_F(ActivityLogTest, TheLineLimitCountsBreaksFromByteTwo) {
  clock.now.reset();
  for (int i = 0; i < 120; ++i) panes.log += "u" + std::to_string(i) + "\r\n";
  log.WriteLog("");
  const std::vector<std::string> lines = PaneLines();
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], "\t");
  EXPECT_EQ(lines[1], "u0");
  EXPECT_EQ(lines.back(), "u99");
}

// Echoed lines are the file's records, in the order made, also when the file cannot be written.
TEST_F(ActivityLogTest, EchoGetsEachLineAsItIsMade) {
  std::ostringstream echo;
  log.EchoTo(&echo);
  log.WriteLog("click element that id = a");
  log.WriteLog("Ok");
  EXPECT_EQ(echo.str(), "12:34:56\tclick element that id = a\n12:34:56\tOk\n");
  EXPECT_EQ(echo.str(), ReadWholeFile(FileOf("20080305")));

  CActivityLog unwritable{clock, panes, dir.Dir() + "missing/"};
  unwritable.EchoTo(&echo);
  unwritable.WriteLog("still echoed");
  EXPECT_TRUE(echo.str().ends_with("12:34:56\tstill echoed\n"));

  log.EchoTo(nullptr);
  log.WriteLog("not echoed");
  EXPECT_FALSE(echo.str().ends_with("not echoed\n"));
  EXPECT_EQ(log.LastMessage(), "not echoed");
}

// The prefix (a script's FILE:LINE) goes to the echo only; file and pane keep the plain line.
TEST_F(ActivityLogTest, TheEchoPrefixStaysOutOfTheFileAndThePane) {
  std::ostringstream echo;
  log.EchoTo(&echo);
  log.SetEchoPrefix("s.txt:3: ");
  log.WriteLog("wait 0");
  log.SetEchoPrefix("");
  log.WriteLog("Ok");
  EXPECT_EQ(echo.str(), "12:34:56\ts.txt:3: wait 0\n12:34:56\tOk\n");
  EXPECT_EQ(ReadWholeFile(FileOf("20080305")), "12:34:56\twait 0\n12:34:56\tOk\n");
  EXPECT_EQ(panes.log.find("s.txt"), std::string::npos) << panes.log;
}

}  // namespace
