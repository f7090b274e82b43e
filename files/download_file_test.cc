/*
 * Checks the two steps that give a download its file: SafeDownloadName by a table of plain
 * strings, and CreateDownloadFile in a temporary directory that already holds a taken name and a
 * symbolic link. The cases of the second test share that directory, so a file made by one case is
 * in the way of the next.
 */
#include "files/download_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testing/test_support.h"

namespace {

// std::string(n, c) repeats a single byte; this repeats a character of several bytes.
std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST(SafeDownloadNameTest, NoSeparatorControlOrLeadingDotIsLeft) {
  struct Case {
    std::string suggested, name;
  };
  // In "../../.bashrc" both slashes become '_' and the two leading dots go, while dots further in
  // stay.
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"evil.desktop", "evil.desktop"},
      {"../../.bashrc", "_.._.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"a\\b", "a_b"},
      {".hidden", "hidden"},
      {"..", "download"},
      {"", "download"},
      {"line\nbreak\x1b[31m\x7f", "line_break_[31m_"},
      {"开始升级.txt", "开始升级.txt"},
      {std::string(300, 'x'), std::string(kMaxDownloadNameBytes, 'x')},
      // A cut never leaves part of a character: 199 bytes, where 200 would split one.
      {"a" + Repeated("开", 100), "a" + Repeated("开", 66)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeDownloadName(c.suggested), c.name) << c.suggested;
  }
}

// A name that is taken gets a number before its extension; the file there stays as it was, and
// a symbolic link there is neither followed nor written through.
TEST(CreateDownloadFileTest, ANewFileForItsOwnerNeverOverwrites) {
  CTempDir temp;
  const std::string dir = temp.Dir();
  std::ofstream(dir + "report.pdf") << "theirs";
  std::ofstream(dir + "elsewhere") << "target";
  ASSERT_EQ(symlink((dir + "elsewhere").c_str(), (dir + "link").c_str()), 0);
  struct Case {
    std::string name, path;
  };
  // The order matters: the first case creates "report (2).pdf", so the second, asking for the same
  // name, moves on to (3).
  const Case cases[] = {
      {"report.pdf", dir + "report (2).pdf"},
      {"report.pdf", dir + "report (3).pdf"},
      {"notes", dir + "notes"},
      {"notes", dir + "notes (2)"},
      {"link", dir + "link (2)"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(CreateDownloadFile(dir, c.name, &problem), c.path) << problem;
    struct stat st {};
    // lstat, unlike stat, would report a symbolic link as itself, so the check below proves a new
    // file.
    ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u) << c.path;
  }
  EXPECT_EQ(ReadWholeFile(dir + "report.pdf"), "theirs");
  EXPECT_EQ(ReadWholeFile(dir + "elsewhere"), "target");
  std::string problem;
  EXPECT_EQ(CreateDownloadFile(dir + "missing", "a", &problem), "");
  EXPECT_EQ(problem, "No such file or directory");
}

}  // namespace
