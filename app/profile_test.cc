#include "app/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/window_settings.h"
#include "browser/cookie_file.h"
#include "engine/command_history.h"
#include "log/activity_log.h"
#include "tasks/level_file.h"
#include "tasks/task_table.h"
#include "testing/fixed_clock.h"
#include "testing/memory_cookie_store.h"
#include "testing/memory_panes.h"
#include "testing/test_support.h"

namespace {

TEST(ChooseProfileDir, TakesTheGivenDirThenTheBuildTreeThenTheUsersDataDir) {
  struct Case {
    const char* what;
    std::optional<std::string> given;
    bool buildTree, exeDirWritable;
    std::string dataHome, home;
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      {"given", "/srv/alice", true, true, "/data", "/home/u", "/srv/alice/"},
      {"given with its separator", "rel/bob/", false, false, "", "", "rel/bob/"},
      {"given empty", "", true, true, "/data", "/home/u", std::nullopt},
      {"the build tree", std::nullopt, true, true, "/data", "/home/u", "/opt/velmora/"},
      {"a build tree that cannot be written", std::nullopt, true, false, "/data/", "/home/u",
       "/data/velmora/"},
      {"installed where it can write", std::nullopt, false, true, "/data/", "/home/u",
       "/data/velmora/"},
      {"installed", std::nullopt, false, false, "/data/", "/home/u", "/data/velmora/"},
      {"installed, relative data dir", std::nullopt, false, false, "data", "/home/u",
       "/home/u/.local/share/velmora/"},
      {"installed, no data dir", std::nullopt, false, false, "", "/home/u/",
       "/home/u/.local/share/velmora/"},
      {"installed, no home", std::nullopt, false, true, "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const ProfilePlaces places{
        "/opt/velmora/", c.dataHome, c.home,
        [&](const std::string& dir) { return dir == "/opt/velmora/" && c.exeDirWritable; },
        [&](const std::string& dir) { return dir == "/opt/velmora/" && c.buildTree; }};
    std::string error;
    EXPECT_EQ(ChooseProfileDir(c.given, places, &error), c.chosen) << c.what;
    if (c.chosen) continue;
    EXPECT_TRUE(error.starts_with("velmora: ")) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
}

// The build writes the marker beside the program it makes; the installed copy has none.
TEST(ChooseProfileDir, TheBuiltProgramsDirectoryIsABuildTree) {
  EXPECT_TRUE(SystemProfilePlaces().buildTree(VELMORA_BUILD_DIR "/"));
  CTempDir installed;
  EXPECT_FALSE(SystemProfilePlaces().buildTree(installed.Path().string() + "/"));
}

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }

  CTempDir temp;
  std::string dir = temp.Dir();
};

TEST_F(ProfileTest, OpeningMakesTheMissingDirectoriesForTheOwnerAlone) {
  const std::string profile = dir + "a/b/";
  CProfile p;
  std::string error;
  ASSERT_TRUE(p.Open(profile, &error)) << error;
  EXPECT_EQ(p.Dir(), profile);
  EXPECT_EQ(ModeOf(dir + "a"), 0700u);
  EXPECT_EQ(ModeOf(profile), 0700u);

  // A directory that is there keeps its mode.
  chmod(dir.c_str(), 0755);
  CProfile there;
  ASSERT_TRUE(there.Open(dir, &error)) << error;
  EXPECT_EQ(ModeOf(dir), 0755u);
}

TEST_F(ProfileTest, ASecondOpeningOfTheSameProfileWaitsForTheFirstToEnd) {
  auto first = std::make_unique<CProfile>();
  std::string error;
  ASSERT_TRUE(first->Open(dir, &error)) << error;

  CProfile second;
  EXPECT_FALSE(second.Open(dir, &error));
  EXPECT_EQ(error, "velmora: the profile " + dir + " is in use by another Velmora");
  CProfile other;
  EXPECT_TRUE(other.Open(dir + "other/", &error)) << error;

  first.reset();
  CProfile third;
  EXPECT_TRUE(third.Open(dir, &error)) << error;
}

TEST_F(ProfileTest, APlaceThatCannotHoldTheProfileIsRefusedWithOneLine) {
  std::ofstream(dir + "file") << "x";
  std::vector<std::string> places = {dir + "file", dir + "file/sub/", "/proc/"};
  // The owner's missing write permission stops everyone but root.
  if (geteuid() != 0) {
    mkdir((dir + "locked").c_str(), 0500);
    places.push_back(dir + "locked/");
  }
  for (const std::string& place : places) {
    CProfile p;
    std::string error;
    EXPECT_FALSE(p.Open(place, &error)) << place;
    EXPECT_TRUE(error.starts_with("velmora: ")) << error;
    EXPECT_NE(error.find(place), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  EXPECT_EQ(ReadWholeFile(dir + "file"), "x");
}

// The vars file holds secrets: only its owner's regular file is read; anything else is one line
// of error, and no value is taken from it.
TEST_F(ProfileTest, TheVariablesFileIsReadOnlyWhenItIsTheOwnersAlone) {
  const std::string vars = dir + "vars";
  CVariables none;
  std::string error;
  EXPECT_TRUE(LoadProfileVariables(dir, &none, &error));
  EXPECT_EQ(none.FirstUnknown("${user}"), "user");

  std::ofstream(vars) << "user=alice\npassword=a=b\n";
  struct Case {
    mode_t mode;
    bool read;
  };
  for (const Case& c :
       {Case{0644, false}, Case{0640, false}, Case{0400, false}, Case{0600, true}}) {
    chmod(vars.c_str(), c.mode);
    CVariables variables;
    variables.Set("user", "given");
    error.clear();
    EXPECT_EQ(LoadProfileVariables(dir, &variables, &error), c.read) << c.mode;
    if (c.read) {
      EXPECT_EQ(variables.Expand("${user} ${password}"), "given a=b");
    } else {
      EXPECT_NE(error.find("0600"), std::string::npos) << error;
      EXPECT_EQ(variables.FirstUnknown("${password}"), "password");
    }
  }
  std::ofstream(vars) << "user=alice\nnot an assignment\n";
  CVariables bad;
  EXPECT_FALSE(LoadProfileVariables(dir, &bad, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;

  std::filesystem::remove(vars);
  std::filesystem::create_directory(vars);
  EXPECT_FALSE(LoadProfileVariables(dir, &bad, &error));
  EXPECT_EQ(error, "velmora: " + vars + " is not a regular file");
  std::filesystem::remove(vars);
  std::filesystem::create_symlink("/etc/passwd", vars);
  EXPECT_FALSE(LoadProfileVariables(dir, &bad, &error));
  EXPECT_EQ(error, "velmora: " + vars + " is not a regular file");
}

// Each is told as what is wrong with the lock, not as a directory that cannot be written; a lock
// of another user (which only root can make here) and one that its owner cannot open (which
// stops everyone but root) depend on who runs the test.
TEST_F(ProfileTest, ALockFileThatCannotBeUsedIsToldAsSuch) {
  const std::string lock = dir + "lock";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string problem;
  };
  std::vector<Case> cases = {
      {"a symbolic link", [&] { symlink("elsewhere", lock.c_str()); },
       "the lock file " + lock + " is a symbolic link"},
      {"a directory", [&] { mkdir(lock.c_str(), 0700); },
       "the lock file " + lock + " is a directory"},
      {"a fifo", [&] { mkfifo(lock.c_str(), 0600); },
       "the lock file " + lock + " is not a regular file"},
  };
  if (geteuid() == 0) {
    cases.push_back({"another owner's",
                     [&] {
                       std::ofstream(lock) << "";
                       chmod(lock.c_str(), 0666);
                       chown(lock.c_str(), 65534, 65534);
                     },
                     "the lock file " + lock + " belongs to another user"});
  } else {
    cases.push_back({"mode 000",
                     [&] {
                       std::ofstream(lock) << "";
                       chmod(lock.c_str(), 0);
                     },
                     "cannot open the lock file " + lock + " (mode 000): Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(lock);
    c.make();
    CProfile p;
    std::string error;
    EXPECT_FALSE(p.Open(dir, &error));
    EXPECT_EQ(error, "velmora: " + c.problem);
  }
}

// Another user who owns the profile, or who may write in it, could put links or files of their
// own in place of the user's: such a directory is refused in one line and nothing is made in it.
// (A directory of another owner only root can make here.)
TEST_F(ProfileTest, ADirectoryThatOthersCouldChangeIsRefused) {
  const std::string profile = dir + "p/";
  struct Case {
    const char* what;
    mode_t mode;
    bool otherOwner;
    std::string problem;
  };
  std::vector<Case> cases = {
      {"group may write", 0775, false,
       "the profile " + profile +
           " can be written by others than its owner (mode 775): chmod go-w " + dir + "p"},
      {"others may write", 0757, false,
       "the profile " + profile +
           " can be written by others than its owner (mode 757): chmod go-w " + dir + "p"},
  };
  if (geteuid() == 0)
    cases.push_back(
        {"another owner", 0700, true, "the profile " + profile + " belongs to another user"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(profile);
    ASSERT_EQ(mkdir(profile.c_str(), 0700), 0);
    ASSERT_EQ(chmod(profile.c_str(), c.mode), 0);  // past the umask
    if (c.otherOwner) {
      ASSERT_EQ(chown(profile.c_str(), 65534, 65534), 0);
    }
    CProfile p;
    std::string error;
    EXPECT_FALSE(p.Open(profile, &error));
    EXPECT_EQ(error, "velmora: " + c.problem);
    EXPECT_FALSE(std::filesystem::exists(profile + "lock"));
  }
}

// A symbolic link planted in place of a file of the profile is never followed: the file it points
// to, one that the program would take, is neither read in nor written, and the read says why in
// one line. A file that the program saves replaces the link itself. (The lock file is
// ALockFileThatCannotBeUsedIsToldAsSuch's.)
TEST_F(ProfileTest, ALinkInPlaceOfAProfileFileIsNotFollowed) {
  const std::string profile = dir + "p/", theirs = dir + "theirs";
  const std::string url = "http://127.0.0.1:8080/";
  CFixedClock clock;
  clock.now = LocalTime(2008, 3, 5, 12, 0, 0);
  struct Case {
    const char* file;
    std::string planted;  // the text of the file linked to
    std::string problem;
    // Reads the file (and saves it, where the program does) and gives the problem told.
    std::function<std::string()> use;
  };
  const Case cases[] = {
      {"settings", "width 700\nheight 500\nmaximized 0\nsplitter-h 10\nsplitter-v 10\n",
       "it is a symbolic link",
       [&] {
         std::string problem;
         EXPECT_EQ(LoadWindowSettings(profile, &problem), std::nullopt);
         EXPECT_TRUE(SaveWindowSettings(profile, WindowSettings{800, 600, false, 20, 20}));
         return problem;
       }},
      {"levels", "0\tplanted\n", "it is a symbolic link",
       [&] {
         CTaskTable tasks;
         tasks.AddBuiltInTasks();
         std::string problem;
         EXPECT_FALSE(LoadLevels(tasks, profile, &problem));
         EXPECT_EQ(tasks.m_tasks[0].levelText, "");
         return problem;
       }},
      {"history", "click element that id = planted\n", "it is a symbolic link",
       [&] {
         CCommandHistory history;
         std::string problem;
         EXPECT_FALSE(LoadHistoryFile(profile, &history, &problem));
         EXPECT_TRUE(history.Commands().empty());
         history.Add("click element that id = mine");
         EXPECT_TRUE(SaveHistoryFile(profile, history));
         return problem;
       }},
      {"cookie", "planted=1", "it is a symbolic link",
       [&] {
         CMemoryCookieStore store;
         std::string problem;
         EXPECT_EQ(RestoreCookie(store, profile, url, &problem), 0);
         EXPECT_EQ(store.sets, 0);
         store.cookies[url] = "mine=2";
         EXPECT_EQ(SaveCookie(store, profile, url), std::nullopt);
         return problem;
       }},
      {"vars", "user=planted\n", "velmora: " + profile + "vars is not a regular file",
       [&] {
         CVariables variables;
         std::string error;
         EXPECT_FALSE(LoadProfileVariables(profile, &variables, &error));
         EXPECT_EQ(variables.FirstUnknown("${user}"), "user");
         return error;
       }},
      {"log20080305.log", "12:00:00\tplanted\n", "Log file not written: it is a symbolic link",
       [&] {
         CMemoryPanes panes;
         CActivityLog log(clock, panes, profile);
         log.WriteLog("click element that id = mine");
         // The pane's last line, without its time and its "\r\n".
         const std::string last = panes.log.substr(panes.log.rfind('\t') + 1);
         return last.substr(0, last.find('\r'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(profile);
    ASSERT_EQ(mkdir(profile.c_str(), 0700), 0);
    std::ofstream(theirs, std::ios::binary) << c.planted;
    ASSERT_EQ(chmod(theirs.c_str(), 0600), 0);
    ASSERT_EQ(symlink(theirs.c_str(), (profile + c.file).c_str()), 0);
    EXPECT_EQ(c.use(), c.problem);
    EXPECT_EQ(ReadWholeFile(theirs), c.planted);
  }
}

}  // namespace
