#include "files/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "testing/test_support.h"

namespace {

TEST(RecordFileTest, LinesAreAppendedToAFileOnlyItsOwnerCanRead) {
  CTempDir dir;
  const std::string path = dir.Dir() + "recorded.txt";
  {
    CRecordFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    EXPECT_TRUE(file.Append("click element that id = 开始"));
    EXPECT_EQ(ReadWholeFile(path), "click element that id = 开始\n");  // on disk at once
    EXPECT_TRUE(file.Append("set element = [a b] that id = name"));
  }
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  CRecordFile again;
  std::string error;
  ASSERT_TRUE(again.Open(path, &error));
  EXPECT_TRUE(again.Append("select 2 element that id = city"));
  EXPECT_EQ(ReadWholeFile(path),
            "click element that id = 开始\nset element = [a b] that id = name\n"
            "select 2 element that id = city\n");
}

TEST(RecordFileTest, AFileThatCannotBeWrittenIsNamedInOneLine) {
  CTempDir dir;
  for (const std::string& path : {dir.Dir() + "missing/recorded.txt", dir.Dir()}) {
    CRecordFile file;
    std::string error;
    EXPECT_FALSE(file.Open(path, &error)) << path;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(file.Append("click element that id = a"));
  }
}

// A file size limit stops a write part way, as a full disk does.
TEST(RecordFileTest, AWriteThatStopsPartWayLeavesTheLinesBeforeItWhole) {
  CTempDir dir;
  const std::string path = dir.Dir() + "recorded.txt";
  CRecordFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, &error));
  const std::string line(30, 'x');
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 80;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool first = file.Append(line), second = file.Append(line), third = file.Append(line);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(third);
  EXPECT_EQ(ReadWholeFile(path), line + "\n" + line + "\n");
  EXPECT_TRUE(file.Append("after"));  // room again
  EXPECT_EQ(ReadWholeFile(path), line + "\n" + line + "\nafter\n");
}

}  // namespace
