/*
 * Checks strings by reading them back with ReadJson, and numbers and objects against their exact
 * JSON text. The string test therefore depends on the reader as well, and accepts any spelling of
 * an escape that reads back the same.
 */
#include "browser/json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "browser/json_reader.h"

namespace {

// What is written reads back as the same text, and nothing in it can end the string early.
TEST(JsonWriterTest, TextsReadBackUnchanged) {
  // The NUL is added as a char because a literal would end at it.
  const std::string texts[] = {
      "",
      "plain",
      "\"quoted\" and \\back\\slashed\\",
      std::string("control \x01\x1f\n\r\t and ") + '\0' + " zero",
      "</script><script>alert(1)</script> ${x} `y`",
      "势力任务 \xE2\x80\xA8 line separator",
  };
  for (const std::string& text : texts) {
    std::string json;
    AppendJsonString(json, text);
    JsonValue value;
    ASSERT_TRUE(ReadJson(json, &value)) << json;
    ASSERT_TRUE(value.IsString()) << json;
    EXPECT_EQ(value.text, text) << json;
  }
}

TEST(JsonWriterTest, NumbersInTheirShortestFormAndZeroForNoNumber) {
  const struct {
    double number;
    std::string json;
  } cases[] = {
      {0, "0"},
      {-12, "-12"},
      {0.5, "0.5"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::infinity(), "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) {
    std::string json;
    AppendJsonNumber(json, c.number);
    EXPECT_EQ(json, c.json) << c.number;
  }
}

TEST(JsonWriterTest, ObjectsKeepTheirMembersInOrder) {
  CJsonObject object;
  // Text() closes only the copy it returns, so members can still be added afterwards.
  EXPECT_EQ(object.Text(), "{}");
  object.AddText("a\"b", "x");
  object.AddInteger("n", -3);
  object.AddNumber("d", 0.25);
  // The quote in the first key is escaped just like one in a text.
  EXPECT_EQ(object.Text(), "{\"a\\\"b\":\"x\",\"n\":-3,\"d\":0.25}");
}

}  // namespace
