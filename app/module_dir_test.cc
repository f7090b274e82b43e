/*
 * Checks how a directory is cut from a path, that the running program finds its own, and which ids
 * count as the about command.
 */
#include "app/module_dir.h"

#include <gtest/gtest.h>

#include "app/resource.h"

TEST(ModuleDirOf, KeepsTheDirectoryWithItsSeparator) {
  struct Case {
    const char* path;
    const char* dir;
  };
  const Case cases[] = {
      {"/games/tool/run", "/games/tool/"},
      {"/run", ""},  // the only separator stands at position 0, which is never examined
      {"run", ""},
      {"", ""},
      {"a/", "a/"},
      {"/opt/游戏/velmora", "/opt/游戏/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ModuleDirOf(c.path), c.dir) << c.path;
}

TEST(ModuleDir, OfTheRunningTestIsAbsolute) {
  std::string dir = GetModuleDir();
  // Stops the test here on empty text, which has no front or back to read.
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
  EXPECT_EQ(dir.back(), '/');
}

TEST(AboutCommand, ComparesTheCommandWithoutItsLowFourBits) {
  // These sixteen ids differ only in their low four bits; 0x000F and 0x0020 lie just outside.
  for (unsigned id = 0x0010; id <= 0x001F; ++id) EXPECT_TRUE(IsAboutCommand(id)) << id;
  EXPECT_FALSE(IsAboutCommand(0x0020));
  EXPECT_FALSE(IsAboutCommand(0x000F));
  EXPECT_FALSE(IsAboutCommand(0xF060));  // close
}
