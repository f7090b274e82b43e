/*
 * Checks ParseOptions through its return value, the fields it fills and the message it leaves, in
 * three groups: command lines it reads, command lines it refuses, and start addresses it accepts.
 * Each parse gets an Options of its own, since a parse overwrites only what its arguments name and
 * values would carry over from the one before. The cases are plain argument lists, without the
 * program name.
 */
#include "app/options.h"

#include <gtest/gtest.h>

TEST(ParseOptions, ReadsEveryOptionInBothForms) {
  Options o;
  std::string error;
  // Both value forms stand side by side, so an index moved too far or not at all would show: after
  // "--script=f.txt" the next argument must still be read as an option.
  ASSERT_TRUE(ParseOptions(
      {"--start-url", "http://a/ b", "--script=f.txt", "--exit-when-done", "--record", "r.txt"}, &o,
      &error));
  EXPECT_EQ(o.startUrl, "http://a/ b");
  EXPECT_EQ(o.scriptFile, "f.txt");
  EXPECT_EQ(o.recordFile, "r.txt");
  EXPECT_TRUE(o.exitWhenDone);
  EXPECT_FALSE(o.stopOnError);
  EXPECT_FALSE(o.logStdout);
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.profileDir, std::nullopt);
  Options run;
  ASSERT_TRUE(ParseOptions({"--stop-on-error", "--log-stdout"}, &run, &error));
  EXPECT_TRUE(run.stopOnError);
  EXPECT_TRUE(run.logStdout);
  Options p;
  ASSERT_TRUE(ParseOptions({"--profile", "alice"}, &p, &error));
  EXPECT_EQ(p.profileDir, "alice");
  Options h;
  ASSERT_TRUE(ParseOptions({"--help"}, &h, &error));
  EXPECT_TRUE(h.help);
  // Defaults, seen through a parse that names none of these three options.
  EXPECT_EQ(h.repeat, 1);
  EXPECT_EQ(h.paceMs, 100);
  EXPECT_EQ(h.timeoutSeconds, 0);
  Options u;
  ASSERT_TRUE(ParseOptions({"--var", "user=alice", "--var=password=a=b", "--var", "empty=",
                            "--repeat", "0", "--every=15", "--screenshot-on-error", "shots",
                            "--headless", "--downloads=saved", "--pace", "0", "--timeout=120"},
                           &u, &error));
  // "--var=password=a=b" is split twice: the first '=' ends the option's name, the second the
  // variable's, and the third belongs to the value.
  EXPECT_EQ(u.variables, (std::vector<std::pair<std::string, std::string>>{
                             {"user", "alice"}, {"password", "a=b"}, {"empty", ""}}));
  EXPECT_EQ(u.repeat, 0);
  EXPECT_EQ(u.everyMinutes, 15);
  EXPECT_EQ(u.paceMs, 0);
  // 120 is the largest timeout taken; 121 is among the refused values of the next test.
  EXPECT_EQ(u.timeoutSeconds, 120);
  EXPECT_EQ(u.screenshotOnError, "shots");
  EXPECT_TRUE(u.headless);
  EXPECT_EQ(u.downloadDir, "saved");
  EXPECT_EQ(p.downloadDir, "");  // nothing is downloaded
}

TEST(ParseOptions, RefusesUnknownOptionsAndMissingValues) {
  const std::vector<std::vector<std::string>> bad = {
      {"--start-url"},
      {"--script"},
      {"--profile"},
      {"--record"},
      {"--record="},
      {"--bogus"},
      {"http://x/"},
      {"--start-urlx=1"},
      {"--log-stdout=1"},
      // Empty values, and start addresses that are not absolute.
      {"--script="},
      {"--start-url="},
      {"--start-url", ""},
      {"--profile="},
      {"--start-url", "garbage"},
      {"--start-url", "::::"},
      {"--start-url=http://"},
      {"--start-url", "https:///path"},
      // A javascript: start address in any case, with blanks or controls in front or tabs within.
      {"--start-url", "javascript:void(0)"},
      {"--start-url=JavaScript:alert(1)"},
      {"--start-url", "  \tJAVASCRIPT:while(1){}"},
      {"--start-url", "\x01java\tscript:1"},
      // Variables need a name; counts are whole numbers.
      {"--var", "novalue"},
      {"--var", "=x"},
      {"--var", "a-b=x"},
      {"--var"},
      {"--repeat", "-1"},
      {"--repeat", "2.5"},
      {"--repeat", "99999999"},
      {"--every", "x"},
      {"--every="},
      {"--pace", "-1"},
      {"--pace"},
      {"--timeout", "121"},
      {"--timeout=1.5"},
      {"--screenshot-on-error="},
      {"--downloads"},
      {"--headless=1"}};
  for (const auto& args : bad) {
    Options o;
    // error starts empty for each case, so finding "velmora:" in it shows that the failing path
    // set a message.
    std::string error;
    EXPECT_FALSE(ParseOptions(args, &o, &error)) << args[0] << " " << args.back();
    EXPECT_NE(error.find("velmora:"), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(ParseOptions, TakesAbsoluteStartAddressesOfAnyScheme) {
  // The last address holds "javascript:" only in its path, which must not count as its scheme.
  for (const char* url : {"http://127.0.0.1:8080/", "https://game.example/a?b=c", "file:///tmp/x",
                          "about:blank", "http://a/javascript:x"}) {
    Options o;
    std::string error;
    EXPECT_TRUE(ParseOptions({"--start-url", url}, &o, &error)) << url << ": " << error;
    EXPECT_EQ(o.startUrl, url);
  }
}
