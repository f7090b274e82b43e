#include "engine/command_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testing/test_support.h"

namespace {

using Commands = std::vector<std::string>;

// Up and Down as the command line makes them: each step that goes somewhere shows its text.
struct CommandLine {
  // Held by reference, so a test can add commands to the same history in the middle of a walk.
  CCommandHistory& history;
  std::string text;
  void Up() {
    // The current text goes along on every step, but Older keeps it only when the walk is at the
    // end; later steps pass a shown command, which must not replace the typed text.
    if (auto shown = history.Older(text)) text = *shown;
  }
  void Down() {
    if (auto shown = history.Newer()) text = *shown;
  }
};

TEST(CommandHistory, UpGoesToOlderCommandsAndDownPastTheNewestGivesBackWhatWasTyped) {
  CCommandHistory history;
  for (const char* line : {"first", "second", "third"}) history.Add(line);
  CommandLine line{history, "half typed"};
  // The walk stands at 3, the size, so there is nothing newer and the text stays.
  line.Down();
  EXPECT_EQ(line.text, "half typed");
  line.Up();
  EXPECT_EQ(line.text, "third");
  line.Up();
  line.Up();
  EXPECT_EQ(line.text, "first");
  line.Up();  // nothing older: stays
  EXPECT_EQ(line.text, "first");
  line.Down();
  EXPECT_EQ(line.text, "second");
  line.Down();
  // This second Down moves the walk from 2 to 3, past the newest command, where Newer returns the
  // kept text instead of a command.
  line.Down();
  EXPECT_EQ(line.text, "half typed");
  line.Down();
  EXPECT_EQ(line.text, "half typed");

  // Running a command ends the walk: the next Up starts from the newest again.
  line.Up();
  line.Up();
  // Add takes "second" out of the middle and appends it, giving first, third, second, and puts the
  // walk back at 3.
  history.Add(line.text);  // "second" again, now the newest
  line.Up();
  EXPECT_EQ(line.text, "second");
  line.Up();
  EXPECT_EQ(line.text, "third");
}

TEST(CommandHistory, KeepsWhatCanBeOneLineOfTheFileEachCommandOnce) {
  CCommandHistory history;
  EXPECT_TRUE(history.Add("click element that id = a"));
  EXPECT_FALSE(history.Add("click element that id = a"));
  EXPECT_TRUE(history.Add("click element that id = b"));
  EXPECT_TRUE(history.Add("click element that id = a"));  // an older one moves to the newest
  EXPECT_FALSE(history.Add(""));
  EXPECT_FALSE(history.Add("two\nlines"));
  EXPECT_FALSE(history.Add("carriage\rreturn"));
  EXPECT_FALSE(history.Add(std::string(CCommandHistory::kMaxCommandBytes + 1, 'x')));
  // The limit itself is still accepted: 4096 bytes go in, while the 4097 above are refused.
  EXPECT_TRUE(history.Add(std::string(CCommandHistory::kMaxCommandBytes, 'x')));
  EXPECT_EQ(history.Commands(),
            (std::vector<std::string>{"click element that id = b", "click element that id = a",
                                      std::string(CCommandHistory::kMaxCommandBytes, 'x')}));
}

TEST(CommandHistory, KeepsTheNewestThousandCommands) {
  CCommandHistory history;
  // Each Add beyond the thousandth drops one command from the front, so 1005 different commands
  // lose numbers 0 to 4.
  for (int i = 0; i < 1005; ++i) history.Add("command " + std::to_string(i));
  ASSERT_EQ(history.Commands().size(), CCommandHistory::kMaxCommands);
  EXPECT_EQ(history.Commands().front(), "command 5");
  EXPECT_EQ(history.Commands().back(), "command 1004");
}

class HistoryFileTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running; with an empty dir the file name would
  // be relative and land in the working directory.
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  std::string FileName() const { return dir + "history"; }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next step reads it.
  void WriteFile(const std::string& bytes) { std::ofstream(FileName(), std::ios::binary) << bytes; }
  mode_t FileMode() const {
    // Zeroed first, so a failed stat yields mode 0, which matches no expected mode.
    struct stat st {};
    stat(FileName().c_str(), &st);
    return st.st_mode & 0777;
  }
  size_t FilesInDir() const {
    // Counts every entry, directories included, so a leftover temporary file of a save shows up
    // under whatever name it has.
    return std::distance(std::filesystem::directory_iterator(dir),
                         std::filesystem::directory_iterator{});
  }
  // Loads the file into a history that held a command before.
  bool Load(std::string* problem) {
    // Without a command held before, a load that forgot to empty the history would pass unnoticed.
    loaded.SetCommands({"held before"});
    return LoadHistoryFile(dir, &loaded, problem);
  }

  CTempDir temp;
  // Initialised from temp, which therefore has to be declared first.
  std::string dir = temp.Dir();
  CCommandHistory loaded;
};

TEST_F(HistoryFileTest, SavedCommandsComeBackOneALineForTheOwnerAlone) {
  CCommandHistory history;
  for (const char* line :
       {"click element that title have 聚义厅", "set element = [ a b ] that id = x"})
    history.Add(line);
  ASSERT_TRUE(SaveHistoryFile(dir, history));
  EXPECT_EQ(ReadWholeFile(FileName()),
            "click element that title have 聚义厅\nset element = [ a b ] that id = x\n");
  EXPECT_EQ(FileMode(), 0600u);
  EXPECT_EQ(FilesInDir(), 1u);  // no temporary file left behind

  std::string problem;
  EXPECT_TRUE(Load(&problem));
  EXPECT_EQ(loaded.Commands(), history.Commands());
  CommandLine line{loaded, ""};
  line.Up();
  EXPECT_EQ(line.text, "set element = [ a b ] that id = x");
}

TEST_F(HistoryFileTest, AFileReplacedWholeGetsTheOwnerOnlyModeWhateverItHadBefore) {
  WriteFile("old\n");
  // Starts from a wider mode, so a save that kept the old file's mode would fail the check.
  chmod(FileName().c_str(), 0644);
  CCommandHistory history;
  history.Add("new");
  ASSERT_TRUE(SaveHistoryFile(dir, history));
  EXPECT_EQ(ReadWholeFile(FileName()), "new\n");
  EXPECT_EQ(FileMode(), 0600u);
}

TEST_F(HistoryFileTest, AMissingFileIsAnEmptyHistory) {
  std::string problem;
  EXPECT_TRUE(Load(&problem));
  EXPECT_TRUE(loaded.Commands().empty());
  EXPECT_EQ(problem, "");
}

TEST_F(HistoryFileTest, ReadsTheFileAsItComesKeepingTheNewestThousandLines) {
  // In the repeated case the lines are taken from the end: b, c and a are kept, the earlier b and
  // a are dropped, and turning the order round gives a, c, b.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},                  // the last line without its end
      {"a\n\n\nb\n", {"a", "b"}},            // empty lines are no commands
      {"a\nb\na\nc\nb\n", {"a", "c", "b"}},  // each command once, at its newest place
      {"", {}},
      {std::string(CCommandHistory::kMaxCommandBytes, 'x') + "\n",
       {std::string(CCommandHistory::kMaxCommandBytes, 'x')}},
  };
  for (const auto& [bytes, commands] : cases) {
    WriteFile(bytes);
    std::string problem;
    EXPECT_TRUE(Load(&problem)) << problem;
    EXPECT_EQ(loaded.Commands(), commands);
  }
  std::string many;
  for (int i = 0; i < 1200; ++i) many += "line " + std::to_string(i) + "\n";
  WriteFile(many);
  std::string problem;
  EXPECT_TRUE(Load(&problem));
  ASSERT_EQ(loaded.Commands().size(), 1000u);
  EXPECT_EQ(loaded.Commands().front(), "line 200");
}

// A file that is no history is not read, says why, and is left as it is.
TEST_F(HistoryFileTest, ADamagedFileIsIgnoredAndLeftAsItIs) {
  // The size limit is 1000 * (4096 + 1) = 4097000 bytes. The 8 MiB case exceeds it and is refused
  // while reading, so its message speaks of the file and not of a long line.
  const std::pair<std::string, std::string> cases[] = {
      {"good\nbad \xff byte\n", "line 2 is not valid UTF-8"},
      {"good\n\xe8\x81\n", "line 2 is not valid UTF-8"},  // a character cut short
      {"good\n" + std::string(CCommandHistory::kMaxCommandBytes + 1, 'x') + "\n",
       "line 2 is longer than 4096 bytes"},
      {std::string(8 * 1024 * 1024, 'y'), "it is larger than 4097000 bytes"},
  };
  for (const auto& [bytes, why] : cases) {
    WriteFile(bytes);
    std::string problem;
    EXPECT_FALSE(Load(&problem));
    EXPECT_EQ(problem, why);
    EXPECT_TRUE(loaded.Commands().empty());
    EXPECT_EQ(ReadWholeFile(FileName()), bytes);
  }
}

TEST_F(HistoryFileTest, SomethingElseInPlaceOfTheFileIsIgnoredWithoutBlocking) {
  std::filesystem::create_directory(FileName());
  std::string problem;
  EXPECT_FALSE(Load(&problem));
  EXPECT_EQ(problem, "it is a directory");
  // Saving cannot put a file in place of the directory, and leaves nothing behind.
  CCommandHistory history;
  history.Add("a");
  EXPECT_FALSE(SaveHistoryFile(dir, history));
  EXPECT_TRUE(std::filesystem::is_directory(FileName()));
  EXPECT_EQ(FilesInDir(), 1u);
  // The directory has to go first, since mkfifo fails on a name that exists.
  std::filesystem::remove(FileName());

  // A pipe that nobody writes to would block a plain open.
  ASSERT_EQ(mkfifo(FileName().c_str(), 0600), 0);
  // problem still holds the directory's message, so the check below also shows that it is
  // replaced.
  EXPECT_FALSE(Load(&problem));
  EXPECT_EQ(problem, "it is not a regular file");
}

TEST_F(HistoryFileTest, AWriteThatFailsHalfWayKeepsTheOldFile) {
  WriteFile("old\n");
  CCommandHistory history;
  for (int i = 0; i < 100; ++i)
    history.Add("a command long enough to pass the limit " + std::to_string(i));
  bool saved = true;
  {
    // The hundred commands make 4290 bytes, so the write hits the limit partway. The block ends
    // the limit before the checks run.
    CFileSizeLimit limit(1000);
    saved = SaveHistoryFile(dir, history);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadWholeFile(FileName()), "old\n");
  EXPECT_EQ(FilesInDir(), 1u);
}

}  // namespace
