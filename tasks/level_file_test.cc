#include "tasks/level_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "engine/test_support.h"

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
  saved->m_tasks[31].levelText = "a\tb\\n\r\nc";
  SaveLevels(*saved, dir.Dir());

  struct stat st {};
  ASSERT_EQ(stat((dir.Dir() + "levels").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadWholeFile(dir.Dir() + "levels"), "0\t3\n18\t12 级\n31\ta\\tb\\\\n\\r\\nc\n");

  auto loaded = BuiltInTable();
  LoadLevels(*loaded, dir.Dir());
  for (int row = 0; row < kMaxTasks; ++row)
    EXPECT_EQ(loaded->m_tasks[row].levelText, saved->m_tasks[row].levelText) << row;
}

TEST(LevelFileTest, MissingFileAndBadLinesSetNothing) {
  CTempDir dir;
  auto tasks = BuiltInTable();
  tasks->m_tasks[1].levelText = "kept";
  LoadLevels(*tasks, dir.Dir());
  EXPECT_EQ(tasks->m_tasks[1].levelText, "kept");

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
  LoadLevels(*tasks, dir.Dir());
  EXPECT_EQ(tasks->m_tasks[1].levelText, "kept");
  EXPECT_EQ(tasks->m_tasks[3].levelText, "");
  EXPECT_EQ(tasks->m_tasks[4].levelText, "good");
  EXPECT_EQ(tasks->m_tasks[32].levelText, "");
}

TEST(LevelFileTest, SavingIntoAMissingDirectoryWritesNothing) {
  CTempDir dir;
  auto tasks = BuiltInTable();
  tasks->m_tasks[0].levelText = "5";
  SaveLevels(*tasks, dir.Dir() + "missing/");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Dir()));
}

}  // namespace
