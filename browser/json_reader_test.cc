/*
 * Checks ReadJson against literal JSON texts: kinds of value, string escapes, numbers, refused
 * texts, nesting depth and a very long string. The table tests parse each row into a fresh
 * JsonValue, so no row sees what another left behind, and print the row's JSON when a check fails.
 * Where a parse has to succeed before its result is looked at, ASSERT_TRUE ends the test at once.
 */
#include "browser/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Nested(2) is "[[]]": depth counts the arrays open at once, the innermost being empty.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReaderTest, ReadsEachKindOfValue) {
  JsonValue value;
  ASSERT_TRUE(
      ReadJson(R"( {"status":"ok","count":42,"big":-1.5e3,"yes":true,"no":false,"none":null,)"
               R"("texts":["a","",[]],"empty":{}} )",
               &value));
  EXPECT_EQ(value.Find("status")->text, "ok");
  EXPECT_EQ(value.Find("count")->number, 42);
  EXPECT_EQ(value.Find("big")->number, -1500);
  EXPECT_TRUE(value.Find("yes")->boolean);
  // A JsonValue's boolean starts out false, so only the kind shows that "false" was really read.
  EXPECT_EQ(value.Find("no")->kind, JsonValue::Kind::kBoolean);
  EXPECT_FALSE(value.Find("no")->boolean);
  EXPECT_EQ(value.Find("none")->kind, JsonValue::Kind::kNull);
  const JsonValue* texts = value.Find("texts");
  ASSERT_TRUE(texts->IsArray());
  ASSERT_EQ(texts->items.size(), 3u);
  EXPECT_EQ(texts->items[0].text, "a");
  EXPECT_TRUE(texts->items[1].IsString());
  EXPECT_TRUE(texts->items[2].IsArray());
  EXPECT_EQ(value.Find("empty")->kind, JsonValue::Kind::kObject);
  EXPECT_EQ(value.Find("missing"), nullptr);
  // "a" is the text of an item here, not a key, and an array has no members to find.
  EXPECT_EQ(texts->Find("a"), nullptr);
}

TEST(JsonReaderTest, RepeatedKeyGivesTheLastMember) {
  JsonValue value;
  ASSERT_TRUE(ReadJson(R"({"a":1,"a":2})", &value));
  EXPECT_EQ(value.Find("a")->number, 2);
}

TEST(JsonReaderTest, DecodesStrings) {
  const struct {
    const char* json;
    std::string text;
  } cases[] = {
      {R"("plain")", "plain"},
      {R"("\" \\ \/ \b \f \n \r \t")", "\" \\ / \b \f \n \r \t"},
      {R"("\u0041\u00e9\u4e2d")", "A\xC3\xA9\xE4\xB8\xAD"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"\xE5\xBC\x80\xE5\xA7\x8B\"", "\xE5\xBC\x80\xE5\xA7\x8B"},  // raw UTF-8 kept
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},                     // surrogate pair
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("a\ud800b")",
       "a\xEF\xBF\xBD"
       "b"},                            // lone high half
      {R"("\udc00")", "\xEF\xBF\xBD"},  // lone low half
      {R"("\ud800\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\ud800\ud800\udc00")", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {R"("\ud800")", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    JsonValue value;
    ASSERT_TRUE(ReadJson(c.json, &value)) << c.json;
    EXPECT_EQ(value.text, c.text) << c.json;
  }
}

TEST(JsonReaderTest, ReadsNumbers) {
  const struct {
    const char* json;
    double number;
  } cases[] = {{"0", 0},     {"-0", 0},      {"7", 7},
               {"-12", -12}, {"0.25", 0.25}, {"1E2", 100},
               {"2e+1", 20}, {"25e-1", 2.5}, {"2147483648", 2147483648.0}};
  for (const auto& c : cases) {
    JsonValue value;
    ASSERT_TRUE(ReadJson(c.json, &value)) << c.json;
    // The comparison is exact, but -0 equals 0, so the sign of zero is not checked. 2147483648 is
    // one more than a 32-bit int holds.
    EXPECT_EQ(value.number, c.number) << c.json;
  }
}

TEST(JsonReaderTest, RefusesFaultyTextAndLeavesNull) {
  // std::string keeps the row with a NUL whole: its length of 14 counts both quotes and the NUL,
  // where a C string would end early.
  const std::string cases[] = {
      "",
      "   ",
      "[1,]",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{a:1}",
      "[1 2]",
      "01",
      "1.",
      ".5",
      "+1",
      "1e",
      "-",
      "1e999",
      "tru",
      "nul",
      "True",
      "\"open",
      "\"bad \\x escape\"",
      "\"\\u12G4\"",
      "\"\\u12\"",
      "\"raw \n line\"",
      std::string("\"nul \0 inside\"", 14),
      "\"\xC3\"",              // truncated sequence
      "\"\xC0\xAF\"",          // overlong
      "\"\xED\xA0\x80\"",      // encoded surrogate
      "\"\xF4\x90\x80\x80\"",  // beyond U+10FFFF
      "\"\x80\"",              // stray continuation byte
      "\xEF\xBB\xBF\"bom\"",
      "1 2",
      "[] x",
      "'single'",
      Nested(kMaxJsonDepth + 1),
  };
  for (const std::string& json : cases) {
    JsonValue value;
    // The value starts as an array of one item, so the checks below show that a failed read clears
    // old content.
    value.kind = JsonValue::Kind::kArray;
    value.items.resize(1);
    EXPECT_FALSE(ReadJson(json, &value)) << json;
    EXPECT_EQ(value.kind, JsonValue::Kind::kNull) << json;
    EXPECT_TRUE(value.items.empty()) << json;
  }
}

TEST(JsonReaderTest, AcceptsNestingUpToTheLimit) {
  JsonValue value;
  // The other side of the limit from the refused row that nests one level deeper.
  EXPECT_TRUE(ReadJson(Nested(kMaxJsonDepth), &value));
}

TEST(JsonReaderTest, ReadsLongTextWhole) {
  // 20 MiB on each side of an escaped quote: the reader must carry on after the escape, and the
  // result has 41943041 characters.
  const std::string text(20 * 1024 * 1024, 'x');
  JsonValue value;
  ASSERT_TRUE(ReadJson("[\"" + text + "\\\"" + text + "\"]", &value));
  ASSERT_EQ(value.items.size(), 1u);
  EXPECT_EQ(value.items[0].text, text + "\"" + text);
}

}  // namespace
