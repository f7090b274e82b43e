#include "app/record_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/fixed_clock.h"
#include "testing/memory_panes.h"
#include "testing/test_support.h"

namespace {

using Lines = std::vector<std::string>;

// Lines recorded into files of a temporary directory; the log's messages and the lines that the
// record window would show are kept.
class RecordLinesTest : public testing::Test {
 protected:
  RecordLinesTest() {
    clock.now = LocalTime(2008, 3, 5, 12, 34, 56);
    log.EchoTo(&echo);
  }

  // The log's messages, oldest first, without their times.
  Lines Messages() const { return LoggedMessages(echo.str()); }

  CTempDir dir;
  CFixedClock clock;
  CMemoryPanes panes;
  CActivityLog log{clock, panes, dir.Dir()};
  std::ostringstream echo;
  Lines shown;
  CRecordLines lines{log, dir.Dir() + "record.txt",
                     [this](const std::string& line) { shown.push_back(line); }};
};

TEST_F(RecordLinesTest, LinesGoIntoTheDefaultFileAndTheWindow) {
  ASSERT_TRUE(lines.Open());
  EXPECT_TRUE(lines.Write({"click element that id = a", "select 2 element that id = b"}, {}));
  EXPECT_TRUE(lines.Write({"click element that id = c"}, {}));
  EXPECT_EQ(ReadWholeFile(dir.Dir() + "record.txt"),
            "click element that id = a\nselect 2 element that id = b\nclick element that id = c\n");
  EXPECT_EQ(shown, (Lines{"click element that id = a", "select 2 element that id = b",
                          "click element that id = c"}));
  EXPECT_EQ(Messages(), Lines{});
}

TEST_F(RecordLinesTest, AnActionWithoutALineIsLoggedAndTheOthersAreWritten) {
  ASSERT_TRUE(lines.Open());
  EXPECT_TRUE(lines.Write({"click element that id = a"}, {"key Escape", "a drag"}));
  EXPECT_EQ(ReadWholeFile(dir.Dir() + "record.txt"), "click element that id = a\n");
  EXPECT_EQ(Messages(), (Lines{"Action not recorded: key Escape", "Action not recorded: a drag"}));
}

// A change that the page hands over after the switch went off is not written.
TEST_F(RecordLinesTest, NothingIsWrittenOnceTheRecordingStopped) {
  ASSERT_TRUE(lines.Open());
  lines.Stop();
  EXPECT_TRUE(lines.Write({"click element that id = a"}, {"a drag"}));
  EXPECT_FALSE(lines.IsRecording());
  EXPECT_EQ(ReadWholeFile(dir.Dir() + "record.txt"), "");
  EXPECT_EQ(shown, Lines{});
  EXPECT_EQ(Messages(), (Lines{"Recording stopped", "Action not recorded: a drag"}));
}

TEST_F(RecordLinesTest, AFileThatFailsKeepsTheLinesBeforeAndEndsTheRecording) {
  const std::string line(30, 'x');
  ASSERT_TRUE(lines.Open());
  bool written = true;
  {
    CFileSizeLimit limit(50);
    written = lines.Write({line, line, line}, {});
  }
  EXPECT_FALSE(written);
  EXPECT_FALSE(lines.IsRecording());
  EXPECT_EQ(ReadWholeFile(dir.Dir() + "record.txt"), line + "\n");
  EXPECT_EQ(shown, Lines{line});
  EXPECT_EQ(Messages(), (Lines{"Cannot write the record file " + dir.Dir() + "record.txt",
                               "Recording stopped"}));
}

// Lines written into a file whose directory is gone would be lost without a word.
TEST_F(RecordLinesTest, AFileWithNoNameLeftEndsTheRecording) {
  CTempDir removed;
  CRecordLines gone{log, removed.Dir() + "record.txt",
                    [this](const std::string& line) { shown.push_back(line); }};
  ASSERT_TRUE(gone.Open());
  EXPECT_TRUE(gone.Write({"click element that id = a"}, {}));
  std::filesystem::remove_all(removed.Path());
  EXPECT_FALSE(gone.Write({"click element that id = b", "click element that id = c"}, {}));
  EXPECT_FALSE(gone.IsRecording());
  EXPECT_EQ(shown, Lines{"click element that id = a"});
  EXPECT_EQ(Messages(), Lines{"Record file removed: recording stopped"});
}

TEST_F(RecordLinesTest, AFileThatCannotBeOpenedIsLogged) {
  CRecordLines missing{log, dir.Dir() + "missing/record.txt", [](const std::string&) {}};
  EXPECT_FALSE(missing.Open());
  EXPECT_FALSE(missing.IsRecording());
  const Lines messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Cannot record: ", 0), 0u) << messages[0];
}

// The file given at start is the one that the switch records into again, after the end of the
// first recording; closing at the end of the run says nothing.
TEST_F(RecordLinesTest, TheFileGivenAtStartIsKeptForLaterRecordings) {
  const std::string path = dir.Dir() + "given.txt";
  CRecordFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, &error)) << error;
  lines.RecordFromStart(std::move(file));
  EXPECT_TRUE(lines.IsRecording());
  EXPECT_TRUE(lines.Write({"click element that id = a"}, {}));
  lines.Stop();
  ASSERT_TRUE(lines.Open());
  EXPECT_EQ(lines.Path(), path);
  EXPECT_TRUE(lines.Write({"click element that id = b"}, {}));
  lines.Close();
  EXPECT_EQ(ReadWholeFile(path), "click element that id = a\nclick element that id = b\n");
  EXPECT_EQ(Messages(), Lines{"Recording stopped"});
}

}  // namespace
