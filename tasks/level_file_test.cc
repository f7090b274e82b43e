/*
 * Tests saving and loading of level texts through real files in a temporary directory. Each test
 * starts from a table of built-in tasks, then either saves it or puts something named "levels" in
 * the directory by hand, and checks which rows changed. Together they cover the exact bytes and
 * mode of the file, malformed lines, overlong levels, files that cannot be read whole and a
 * directory that does not exist.
 */
#include "tasks/level_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>

#include "testing/test_support.h"

namespace {

std::unique_ptr<CTaskTable> BuiltInTable() {
  auto tasks = std::make_unique<CTaskTable>();
  tasks->AddBuiltInTasks();
  return tasks;
}

TEST(LevelFileTest, LevelsComeBackIntoTheirRows) {
  CTempDir dir;
  auto saved = BuiltInTable();
  saved->m_tasks[0].levelText = "3";
  saved->m_tasks[18].levelText = "12 级";
  // Has each escaped character, and a backslash before the letter n that must not come back as a
  // line feed.
  saved->m_tasks[31].levelText = "a\tb\\n\r\nc";
  SaveLevels(*saved, dir.Dir());

  struct stat st {};
  ASSERT_EQ(stat((dir.Dir() + "levels").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadWholeFile(dir.Dir() + "levels"), "0\t3\n18\t12 级\n31\ta\\tb\\\\n\\r\\nc\n");

  auto loaded = BuiltInTable();
  std::string problem;
  EXPECT_TRUE(LoadLevels(*loaded, dir.Dir(), &problem));
  // Going over all rows also shows that those without a saved level stay empty.
  for (int row = 0; row < kMaxTasks; ++row)
    EXPECT_EQ(loaded->m_tasks[row].levelText, saved->m_tasks[row].levelText) << row;
}

TEST(LevelFileTest, MissingFileAndBadLinesSetNothing) {
  CTempDir dir;
  auto tasks = BuiltInTable();
  tasks->m_tasks[1].levelText = "kept";
  std::string problem;
  EXPECT_TRUE(LoadLevels(*tasks, dir.Dir(), &problem));
  EXPECT_EQ(tasks->m_tasks[1].levelText, "kept");

  // The unnamed stream closes at the end of this statement, so the file is complete before
  // LoadLevels opens it.
  std::ofstream(dir.Dir() + "levels", std::ios::binary)
      << "1\t\\x\n"      // an escape that is never written
      << "32\tbeyond\n"  // no row in use
      << "-1\tnegative\n"
      << "2x\tword\n"
      << "no tab\n"
      << "99999999999999999999\thuge\n"
      << "\n"
      << "3\ttrailing\\\n"
      << "4\tgood";  // the last line may lack its end
  // A bad line does not end the load: it still succeeds and reaches row 4.
  EXPECT_TRUE(LoadLevels(*tasks, dir.Dir(), &problem));
  EXPECT_EQ(tasks->m_tasks[1].levelText, "kept");
  EXPECT_EQ(tasks->m_tasks[3].levelText, "");
  EXPECT_EQ(tasks->m_tasks[4].levelText, "good");
  EXPECT_EQ(tasks->m_tasks[32].levelText, "");
}

// A page's megabyte of title in one row once made the rows after it unreadable.
TEST(LevelFileTest, ALongLevelIsCutAndTheRowsAfterItStay) {
  CTempDir dir;
  std::string longChinese;
  // Three bytes a character: the limit counts characters, so 4096 of them, 12288 bytes, are kept
  // from 15000.
  for (int i = 0; i < 5000; ++i) longChinese += "级";
  std::ofstream(dir.Dir() + "levels", std::ios::binary)
      << "2\tbefore\n5\t" << std::string(1 << 20, 'x') << "\n6\t" << longChinese << "\n7\tafter\n";
  auto tasks = BuiltInTable();
  std::string problem;
  ASSERT_TRUE(LoadLevels(*tasks, dir.Dir(), &problem)) << problem;
  EXPECT_EQ(tasks->m_tasks[2].levelText, "before");
  EXPECT_EQ(tasks->m_tasks[5].levelText, std::string(4096, 'x'));
  EXPECT_EQ(tasks->m_tasks[6].levelText, longChinese.substr(0, 4096 * 3));  // whole characters
  EXPECT_EQ(tasks->m_tasks[7].levelText, "after");

  tasks->SetLevelText(8, std::string(5000, 'y'));  // as "update level" sets it
  EXPECT_EQ(tasks->m_tasks[8].levelText, std::string(4096, 'y'));
}

// Loading nothing and then saving would write the rows of the file away.
TEST(LevelFileTest, AFileThatCannotBeReadWholeIsReportedAndSetsNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string& file)> make;
    std::string problem;
  };
  const Case cases[] = {
      {"a fifo", [](const std::string& file) { mkfifo(file.c_str(), 0600); },
       "it is not a regular file"},
      {"a directory", [](const std::string& file) { mkdir(file.c_str(), 0700); },
       "it is a directory"},
      {"too large",
       [](const std::string& file) {
         // The first line's 6 bytes push the file past 32 << 20 = 33554432. That line is well
         // formed, so an empty row 1 shows that nothing was set from it.
         std::ofstream(file, std::ios::binary) << "1\tone\n" << std::string(32 << 20, 'x');
       },
       "it is larger than 33554432 bytes"},
  };
  // Every case makes an entry of the same name, so each gets its own directory.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTempDir dir;
    c.make(dir.Dir() + "levels");
    auto tasks = BuiltInTable();
    std::string problem;
    EXPECT_FALSE(LoadLevels(*tasks, dir.Dir(), &problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(tasks->m_tasks[1].levelText, "");
  }
}

TEST(LevelFileTest, SavingIntoAMissingDirectoryWritesNothing) {
  CTempDir dir;
  auto tasks = BuiltInTable();
  tasks->m_tasks[0].levelText = "5";
  SaveLevels(*tasks, dir.Dir() + "missing/");
  // Still empty: the save neither created the missing directory nor left its new file here.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Dir()));
}

}  // namespace
