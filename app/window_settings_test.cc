/*
 * Runs loading and saving against real files in a temporary directory. What was saved must come
 * back equal and match the expected text, while a missing, damaged or non-regular file must give
 * nothing. Damaged texts are written directly into the file, not through SaveWindowSettings.
 */
#include "app/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "testing/test_support.h"

namespace {

class WindowSettingsTest : public ::testing::Test {
 protected:
  // With an empty dir the tests would read and write "settings" in the working directory.
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  void WriteFile(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // test loads it.
    std::ofstream(dir + "settings", std::ios::binary) << text;
  }

  CTempDir temp;
  // Must stay below temp, since members are initialised in the order of their declaration.
  std::string dir = temp.Dir();
};

TEST_F(WindowSettingsTest, WhatIsSavedComesBackAndReplacesTheOldFile) {
  const WindowSettings first{700, 500, false, 0, 341};
  // Sits on the limits of the ranges: 1 and 32767 for the size, 32767 and 0 for the splitters.
  const WindowSettings second{1, 32767, true, 32767, 0};
  ASSERT_TRUE(SaveWindowSettings(dir, first));
  EXPECT_EQ(LoadWindowSettings(dir), first);
  ASSERT_TRUE(SaveWindowSettings(dir, second));
  EXPECT_EQ(LoadWindowSettings(dir), second);
  EXPECT_EQ(ReadWholeFile(dir + "settings"),
            "width 1\nheight 32767\nmaximized 1\nsplitter-h 32767\nsplitter-v 0\n");
}

TEST_F(WindowSettingsTest, AMissingFileOrPlaceGivesNothing) {
  EXPECT_EQ(LoadWindowSettings(dir), std::nullopt);
  EXPECT_FALSE(SaveWindowSettings(dir + "absent/", WindowSettings{700, 500, false, 10, 10}));
  EXPECT_EQ(LoadWindowSettings(dir + "absent/"), std::nullopt);
}

// A fifo in its place once held the start until someone wrote to it; nothing is written over it.
TEST_F(WindowSettingsTest, AFileThatIsNotRegularGivesNothingAndSaysWhy) {
  ASSERT_EQ(mkfifo((dir + "settings").c_str(), 0600), 0);
  std::string problem;
  EXPECT_EQ(LoadWindowSettings(dir, &problem), std::nullopt);
  EXPECT_EQ(problem, "it is not a regular file");
  EXPECT_FALSE(SaveWindowSettings(dir, WindowSettings{700, 500, false, 10, 10}));
  struct stat st {};
  // Unlike stat, lstat does not follow a link, so the entry itself must still be the fifo.
  ASSERT_EQ(lstat((dir + "settings").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(WindowSettingsTest, ADamagedFileGivesNothing) {
  const std::string rest = "maximized 0\nsplitter-h 120\nsplitter-v 240\n";
  // The text with a NUL gives its length, 22, or the string would end at the NUL. The last case
  // has all five entries in order, but its 5000 newlines take it over the limit of 4096 bytes.
  const std::string cases[] = {
      "",
      "width 700\n" + rest,  // no height
      "width 700\nheight\n" + rest,
      "width 700\nheight 5x0\n" + rest,
      "width 700\nheight 500 \n" + rest,
      "width 700\nheight +500\n" + rest,
      "width 700\nheight 0\n" + rest,
      "width -700\nheight 500\n" + rest,
      "width 32768\nheight 500\n" + rest,
      "width 99999999999999999999\nheight 500\n" + rest,
      "width 700\nheight 500\nmaximized 2\nsplitter-h 120\nsplitter-v 240\n",
      "width 700\nheight 500\nmaximized 0\nsplitter-h -1\nsplitter-v 240\n",
      "width 700\r\nheight 500\r\n" + rest,
      std::string("width 700\0\nheight 500\n", 22) + rest,
      "\x89PNG\r\n\x1a\n",
      "width 700\nheight 500\n" + rest + std::string(5000, '\n'),
  };
  for (const std::string& text : cases) {
    WriteFile(text);
    EXPECT_EQ(LoadWindowSettings(dir), std::nullopt) << text;
  }
  // The same entries in another order, with an entry of another name, are whole.
  WriteFile("splitter-v 240\ncolour blue\n\nheight 500\nmaximized 0\nsplitter-h 120\nwidth 700");
  EXPECT_EQ(LoadWindowSettings(dir), (WindowSettings{700, 500, false, 120, 240}));
}

}  // namespace
