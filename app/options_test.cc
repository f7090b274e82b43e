#include "app/options.h"

#include <gtest/gtest.h>

TEST(ParseOptions, ReadsEveryOptionInBothForms) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions(
      {"--start-url", "http://a/ b", "--script=f.txt", "--exit-when-done", "--record", "r.txt"}, &o,
      &error));
  EXPECT_EQ(o.startUrl, "http://a/ b");
  EXPECT_EQ(o.scriptFile, "f.txt");
  EXPECT_EQ(o.recordFile, "r.txt");
  EXPECT_TRUE(o.exitWhenDone);
  EXPECT_FALSE(o.help);
  Options h;
  ASSERT_TRUE(ParseOptions({"--help"}, &h, &error));
  EXPECT_TRUE(h.help);
}

TEST(ParseOptions, RefusesUnknownOptionsAndMissingValues) {
  const std::vector<std::vector<std::string>> bad = {
      {"--start-url"}, {"--script"}, {"--record"}, {"--bogus"}, {"http://x/"}, {"--start-urlx=1"}};
  for (const auto& args : bad) {
    Options o;
    std::string error;
    EXPECT_FALSE(ParseOptions(args, &o, &error)) << args[0];
    EXPECT_NE(error.find("velmora:"), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}
