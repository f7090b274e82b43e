#include "browser/cookie_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "testing/memory_cookie_store.h"
#include "testing/test_support.h"

namespace {

const char kUrl[] = "http://127.0.0.1:8080/";

class CookieFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }

  void WriteFile(const std::string& bytes, mode_t mode = 0600) {
    std::ofstream(dir + "cookie", std::ios::binary) << bytes;
    chmod((dir + "cookie").c_str(), mode);
  }
  std::string ReadFile() { return ReadWholeFile(dir + "cookie"); }
  mode_t FileMode() {
    struct stat st {};
    stat((dir + "cookie").c_str(), &st);
    return st.st_mode & 0777;
  }
  size_t FilesInDir() {
    return std::distance(std::filesystem::directory_iterator(dir),
                         std::filesystem::directory_iterator{});
  }

  CTempDir temp;
  std::string dir = temp.Dir();
  CMemoryCookieStore store;
  std::string problem;  // what RestoreCookie says of a file it does not use
};

TEST_F(CookieFileTest, RestorePassesTheFileUpToItsLimitOrFirstZeroByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"velmora_session=alice; lang=zh", "velmora_session=alice; lang=zh"},
      {"", ""},
      {std::string("a=1\0b=2", 7), "a=1"},
      {std::string(5000, 'x'), std::string(5000, 'x')},
      {std::string(kMaxCookieBytes, 'y'), std::string(kMaxCookieBytes, 'y')},
  };
  for (const auto& [bytes, restored] : cases) {
    WriteFile(bytes);
    store.cookies.clear();
    RestoreCookie(store, dir, kUrl, &problem);
    EXPECT_EQ(store.cookies[kUrl], restored);
  }
}

TEST_F(CookieFileTest, RestoreWithoutAFileSetsNothing) {
  RestoreCookie(store, dir, kUrl, &problem);
  EXPECT_EQ(store.sets, 0);
  EXPECT_EQ(problem, "");
}

// A longer file is no cookie of this program: a part of it would be a stale login.
TEST_F(CookieFileTest, RestoreIgnoresAFileLongerThanTheLimitAndSaysWhy) {
  WriteFile(std::string(kMaxCookieBytes + 1, 'x'));
  RestoreCookie(store, dir, kUrl, &problem);
  EXPECT_EQ(store.sets, 0);
  EXPECT_EQ(problem, "it is larger than 1048576 bytes");
}

// A fifo would block the start in open(); it is no cookie file, and neither is a directory.
TEST_F(CookieFileTest, RestoreIgnoresAFileThatIsNotRegular) {
  {
    CFifo fifo(dir + "cookie");
    EXPECT_EQ(RestoreCookie(store, dir, kUrl, &problem), 0);
    EXPECT_EQ(problem, "it is not a regular file");
  }
  std::filesystem::create_directory(dir + "cookie");
  RestoreCookie(store, dir, kUrl, &problem);
  EXPECT_EQ(store.sets, 0);
}

// A line break in a pair would become a request header of its own; such pairs are left out both
// ways, and the restore says how many it left out.
TEST_F(CookieFileTest, PairsWithControlCharactersAreNeitherRestoredNorSaved) {
  struct Case {
    std::string text, kept;
    int skipped;
  };
  const Case cases[] = {
      {"a=1; b=2\r\nX-Evil: 1; c=3", "a=1; c=3", 1},
      {"a=1\n", "", 1},
      {"a=\x01; b=\x7f; c=\t", "", 3},
      {"velmora_session=alice; lang=zh", "velmora_session=alice; lang=zh", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(c.text);
    store.cookies.clear();
    EXPECT_EQ(RestoreCookie(store, dir, kUrl, &problem), c.skipped);
    EXPECT_EQ(store.cookies[kUrl], c.kept);
  }

  WriteFile("old=1");
  store.cookies[kUrl] = "a=1; b=\r\n2";
  SaveCookie(store, dir, kUrl);
  EXPECT_EQ(ReadFile(), "a=1");
  store.cookies[kUrl] = "b=\n";
  SaveCookie(store, dir, kUrl);
  EXPECT_EQ(ReadFile(), "a=1");
}

// A save cut short leaves its temporary file; the next start removes it and nothing else.
TEST_F(CookieFileTest, LeftoverTemporaryFilesAreRemoved) {
  for (const char* name : {"cookie.Ab12cD", "cookie.zzzzzz", "cookie.txt", "cookie.1234567",
                           "cookies.Ab12cD", "cookie"})
    std::ofstream(dir + name) << "x";
  RemoveLeftoverCookieFiles(dir);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"cookie", "cookie.1234567", "cookie.txt", "cookies.Ab12cD"}));
}

TEST_F(CookieFileTest, RestoreReadsAFileWhateverItsMode) {
  WriteFile("old=1", 0644);
  RestoreCookie(store, dir, kUrl, &problem);
  EXPECT_EQ(store.cookies[kUrl], "old=1");
}

TEST_F(CookieFileTest, SaveWritesTheTextUnchangedForOwnerOnlyAndRestoresIt) {
  WriteFile("old=1", 0644);
  store.cookies[kUrl] = "velmora_session=alice; lang=zh";
  SaveCookie(store, dir, kUrl);
  EXPECT_EQ(ReadFile(), "velmora_session=alice; lang=zh");
  EXPECT_EQ(FileMode(), 0600u);
  EXPECT_EQ(FilesInDir(), 1u);  // no temporary file left behind

  CMemoryCookieStore next;
  RestoreCookie(next, dir, kUrl, &problem);
  EXPECT_EQ(next.cookies[kUrl], "velmora_session=alice; lang=zh");
}

// Only a text past the limit is worth a log line, and the line never holds the cookie's value.
TEST_F(CookieFileTest, SaveKeepsTheOldFileWithoutAUsableCookie) {
  WriteFile("old=1");
  EXPECT_EQ(SaveCookie(store, dir, kUrl), std::nullopt);  // no cookie for the address
  EXPECT_EQ(ReadFile(), "old=1");
  store.cookies[kUrl] = "a=" + std::string(kMaxCookieBytes - 1, 'x');  // one byte too long
  EXPECT_EQ(SaveCookie(store, dir, kUrl), "Cookie not saved: it is longer than 1048576 bytes");
  EXPECT_EQ(ReadFile(), "old=1");
  for (size_t size : {size_t{4096}, kMaxCookieBytes}) {
    store.cookies[kUrl] = std::string(size, 'y');
    EXPECT_EQ(SaveCookie(store, dir, kUrl), std::nullopt);
    EXPECT_EQ(ReadFile(), std::string(size, 'y'));
  }
}

TEST_F(CookieFileTest, SaveIntoAnUnwritablePlaceLosesNothingAndDoesNotCrash) {
  store.cookies[kUrl] = "a=1";
  SaveCookie(store, dir + "missing/", kUrl);
  EXPECT_FALSE(std::filesystem::exists(dir + "missing"));
  // A directory in the way of the file: the rename fails and the temporary file is removed.
  std::filesystem::create_directory(dir + "cookie");
  std::filesystem::create_directory(dir + "cookie/keep");
  EXPECT_EQ(SaveCookie(store, dir, kUrl),
            "Cookie not saved: the file " + dir + "cookie cannot be written");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "cookie/keep"));
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(CookieFileTest, AWriteThatFailsHalfWayKeepsTheOldFile) {
  WriteFile("old=1");
  store.cookies[kUrl] = std::string(4000, 'z');
  {
    CFileSizeLimit limit(1000);
    SaveCookie(store, dir, kUrl);
  }
  EXPECT_EQ(ReadFile(), "old=1");
  EXPECT_EQ(FilesInDir(), 1u);
}

}  // namespace
