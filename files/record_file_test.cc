/*
 * Runs CRecordFile against real files in temporary directories, reading them back by path to see
 * what reached them. The tests follow a file's life: created and reopened, refused with a reason,
 * tightened to mode 0600, removed while open, and cut short by a size limit. The last of them
 * changes the limit and signal handling of the whole process, and puts both back before it checks
 * anything that was appended.
 */
#include "files/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_support.h"

namespace {

TEST(RecordFileTest, LinesAreAppendedToAFileOnlyItsOwnerCanRead) {
  CTempDir dir;
  const std::string path = dir.Dir() + "recorded.txt";
  {
    // The inner block ends this object's life, so its descriptor is closed before the file is
    // opened again below.
    CRecordFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    EXPECT_FALSE(file.HoldsLines());
    EXPECT_EQ(file.Append("click element that id = 开始"), ERecordAppend::kWritten);
    EXPECT_EQ(ReadWholeFile(path), "click element that id = 开始\n");  // on disk at once
    EXPECT_EQ(file.Append("set element = [a b] that id = name"), ERecordAppend::kWritten);
  }
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  CRecordFile again;
  std::string error;
  ASSERT_TRUE(again.Open(path, &error));
  EXPECT_TRUE(again.HoldsLines());  // a recording after those lines
  EXPECT_EQ(again.Append("select 2 element that id = city"), ERecordAppend::kWritten);
  EXPECT_EQ(ReadWholeFile(path),
            "click element that id = 开始\nset element = [a b] that id = name\n"
            "select 2 element that id = city\n");
}

// A fifo nobody reads and a device are refused at once, never waited on; a symbolic link is not
// followed; a file of another user (which only root can make here) is not written to.
TEST(RecordFileTest, AFileThatCannotBeWrittenIsNamedInOneLineWithWhy) {
  CTempDir dir;
  const std::string fifo = dir.Dir() + "fifo", theirs = dir.Dir() + "theirs.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reasons come from different steps: the missing directory, the directory itself, the fifo
  // without a reader and the link fail in open(), while /dev/null opens and is then refused by its
  // file type. The link does not exist yet here; it is made before the loop runs.
  std::vector<std::pair<std::string, std::string>> cases = {
      {dir.Dir() + "missing/recorded.txt", "No such file or directory"},
      {dir.Dir(), "Is a directory"},
      {fifo, "it is not a regular file"},
      {"/dev/null", "it is not a regular file"},
      {dir.Dir() + "link", "it is a symbolic link"},
  };
  std::ofstream(theirs) << "their line\n";
  ASSERT_EQ(symlink(theirs.c_str(), (dir.Dir() + "link").c_str()), 0);
  // Giving a file to another user takes root, so other users run the test without this case.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    cases.emplace_back(theirs, "it belongs to another user");
  }
  for (const auto& [path, why] : cases) {
    CRecordFile file;
    std::string error;
    EXPECT_FALSE(file.Open(path, &error)) << path;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error, "cannot write the record file " + path + ": " + why);
    // After a failed Open there is no descriptor, and Append reports that as a failed write.
    EXPECT_EQ(file.Append("click element that id = a"), ERecordAppend::kFailed);
  }
  EXPECT_EQ(ReadWholeFile(theirs), "their line\n");
}

TEST(RecordFileTest, AnExistingFileOfTheUserIsMadeReadableByItsOwnerAlone) {
  CTempDir dir;
  const std::string path = dir.Dir() + "recorded.txt";
  std::ofstream(path) << "click element that id = a\n";
  // Set explicitly, because the mode a new file gets from ofstream depends on the umask.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  CRecordFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, &error)) << error;
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadWholeFile(path), "click element that id = a\n");
}

// The open descriptor outlives the file's name, so Append has to look at the link count: it is 1
// for the first line and 0 once the directory is gone.
TEST(RecordFileTest, AFileWithNoNameLeftTakesNoLine) {
  CTempDir dir;
  const std::string sub = dir.Dir() + "sub/";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  CRecordFile file;
  std::string error;
  ASSERT_TRUE(file.Open(sub + "recorded.txt", &error)) << error;
  EXPECT_EQ(file.Append("click element that id = a"), ERecordAppend::kWritten);
  std::filesystem::remove_all(sub);
  EXPECT_EQ(file.Append("click element that id = b"), ERecordAppend::kRemoved);
}

// A file size limit stops a write part way, as a full disk does.
TEST(RecordFileTest, AWriteThatStopsPartWayLeavesTheLinesBeforeItWhole) {
  CTempDir dir;
  const std::string path = dir.Dir() + "recorded.txt";
  CRecordFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, &error));
  // With its "\n" each line takes 31 bytes. Two lines end at 62, within the limit of 80; the third
  // would end at 93, so only 18 of its bytes fit before the next write fails, and the file is cut
  // back to 62.
  const std::string line(30, 'x');
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process; ignored, it lets write() fail with an error that Append
  // can report.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, since a lowered hard limit could not be raised again without
  // privilege.
  small.rlim_cur = 80;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const ERecordAppend first = file.Append(line), second = file.Append(line),
                      third = file.Append(line);
  // Restored before the checks, so that a failing one cannot leave the limit in force for later
  // tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(first, ERecordAppend::kWritten);
  EXPECT_EQ(second, ERecordAppend::kWritten);
  EXPECT_EQ(third, ERecordAppend::kFailed);
  EXPECT_EQ(ReadWholeFile(path), line + "\n" + line + "\n");
  EXPECT_EQ(file.Append("after"), ERecordAppend::kWritten);  // room again
  EXPECT_EQ(ReadWholeFile(path), line + "\n" + line + "\nafter\n");
}

}  // namespace
