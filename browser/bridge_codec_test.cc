/*
 * Checks the C++ half of the page bridge's wire form as text in and text out, with no browser.
 * Answers are written by hand, or built by Places and WideTable for the table form, and go through
 * ReadAnswer and TakeTexts by way of TextsOf, or through ReadJson into StateOf. Other tests search
 * the prelude and the script's own source with regular expressions, so that shared names, property
 * order and property readers agree on both sides. Those searches depend on how the script is laid
 * out, so reformatting it can fail them. The tests share no state and need no order.
 */
#include "browser/bridge_codec.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Defined by the source that velmora_embed generates from the bridge's modules (core.cmake).
std::string_view BridgeScriptSource(std::string_view path);

namespace {

using namespace std::string_literals;

// The texts of an answer text with count texts; nullopt when it does not carry them.
std::optional<std::vector<std::string>> TextsOf(const std::string& answer, size_t count) {
  JsonValue header;
  std::optional<std::string> joined;
  // A header that does not parse and texts that do not fit count both end as nullopt, so a failing
  // case does not tell which of the two steps refused it.
  if (!ReadAnswer(answer, &header, &joined)) return std::nullopt;
  std::vector<std::string> texts;
  if (!TakeTexts(header, joined, count, &texts)) return std::nullopt;
  return texts;
}

// The digit characters of a place in the table form, most significant first.
std::string Places(const std::vector<unsigned>& places, unsigned width) {
  std::string digits;
  for (unsigned place : places) {
    // With width 2, place 96 is 1 * 95 + 1 and becomes two characters of code 33. With width 1 the
    // high digit is left out, so places have to stay below kPlaceDigits.
    if (width == 2) digits += static_cast<char>(kFirstDigit + place / kPlaceDigits);
    digits += static_cast<char>(kFirstDigit + place % kPlaceDigits);
  }
  return digits;
}

// A table form of width 2: more distinct texts than one digit can number.
std::string WideTable(size_t tableSize, const std::vector<unsigned>& places) {
  std::string answer =
      "{\"status\":\"ok\",\"table\":" + std::to_string(tableSize) + ",\"width\":2}\n";
  // Each text ends with a NUL, the last one too, because the decoder looks for one after every
  // table entry before it takes the rest as places.
  for (size_t i = 0; i < tableSize; ++i) answer += "t" + std::to_string(i) + '\0';
  return answer + Places(places, 2);
}

TEST(BridgeCodecTest, ReadsTextsJoinedByNul) {
  // The s suffix keeps the NULs: a plain literal would end at the first one when converted to a
  // string. Three NULs part four texts, and two in a row give the empty one.
  EXPECT_EQ(TextsOf("{\"status\":\"ok\"}\na\0\0b c\0势力"s, 4),
            (std::vector<std::string>{"a", "", "b c", "势力"}));
  // An empty body after the line break is ambiguous by itself. The count decides: one empty text
  // for 1, no text for 0.
  EXPECT_EQ(TextsOf("{\"status\":\"ok\"}\n", 1), std::vector<std::string>{""});
  EXPECT_EQ(TextsOf("{\"status\":\"ok\"}\n", 0), std::vector<std::string>{});
  // A line break inside a text is the text's own.
  EXPECT_EQ(TextsOf("{\"status\":\"ok\"}\none\ntwo\0x"s, 2),
            (std::vector<std::string>{"one\ntwo", "x"}));
}

TEST(BridgeCodecTest, ReadsTheTableFormOfOneDigit) {
  // The two NULs after zy make the table's second entry the empty text. Elements with equal text
  // repeat its place, so six places need just three entries.
  const std::string answer = "{\"status\":\"ok\",\"table\":3,\"width\":1}\nzy\0\0send-btn5\0"s +
                             Places({0, 1, 1, 2, 0, 2}, 1);
  EXPECT_EQ(TextsOf(answer, 6),
            (std::vector<std::string>{"zy", "", "", "send-btn5", "zy", "send-btn5"}));
}

TEST(BridgeCodecTest, ReadsTheTableFormOfTwoDigits) {
  // Places past the first digit's range, and the last that two digits can number.
  const size_t last = kPlaceDigits * kPlaceDigits - 1;
  // 94 is the last place whose high digit is 0, 95 the first with high digit 1, and 9024 is 94 *
  // 95 + 94, both digits at their highest.
  const std::vector<unsigned> places = {0, 94, 95, 96, 190, static_cast<unsigned>(last), 1};
  // The table holds 9025 texts, one more than the last place, since a place equal to the table's
  // size is refused.
  const std::optional<std::vector<std::string>> texts =
      TextsOf(WideTable(last + 1, places), places.size());
  ASSERT_TRUE(texts);
  std::vector<std::string> expected;
  for (unsigned place : places) expected.push_back("t" + std::to_string(place));
  EXPECT_EQ(*texts, expected);
}

TEST(BridgeCodecTest, ReadsTheJsonFallback) {
  // With no line break, joined stays unset and TakeTexts turns to the header's array. The lone
  // surrogate is expected back as U+FFFD, whose UTF-8 bytes are EF BF BD.
  EXPECT_EQ(TextsOf("{\"status\":\"ok\",\"texts\":[\"a\\u0000b\",\"\\ud800\",\"\"]}", 3),
            (std::vector<std::string>{"a\0b"s, "\xEF\xBF\xBD", ""}));
}

TEST(BridgeCodecTest, RefusesDamagedAnswers) {
  const std::string ok = "{\"status\":\"ok\"}\n";
  // Two entries and one digit per place, so a valid remainder for two elements is two characters,
  // each of code 32 or 33.
  const std::string table = "{\"status\":\"ok\",\"table\":2,\"width\":1}\na\0b\0"s;
  // Each case breaks one rule of the decoder. The far too large count is refused by comparing NULs
  // first, before memory is reserved for it. Code 31 minus 32 wraps to a huge unsigned digit, and
  // 127 minus 32 is 95, so one comparison catches both ends. Width 0 with count 0 would pass the
  // length check, 0 == 0 * 0, if the width were not tested before it. A width given as text does
  // not select the table form, so the body is split at its NULs and has one text too many.
  const struct {
    const char* what;
    std::string answer;
    size_t count;
  } cases[] = {
      {"no JSON header", "status ok\na\0b"s, 2},
      {"a header cut short", "{\"status\":\"ok\"\na", 1},
      {"fewer texts", ok + "a", 2},
      {"more texts", ok + "a\0b\0c"s, 2},
      {"texts for none", ok + "a", 0},
      {"a count far beyond the texts", ok + "a\0b"s, 999999993},
      {"a place past the table", table + Places({0, 2}, 1), 2},
      {"a digit below the first", table + "\x1F ", 2},
      {"a digit past the last", table + "\x7F ", 2},
      {"places for fewer texts", table + Places({0}, 1), 2},
      {"places for more texts", table + Places({0, 1, 0}, 1), 2},
      {"a table shorter than it says", "{\"status\":\"ok\",\"table\":3,\"width\":1}\na\0b\0"s, 1},
      {"a width of three", "{\"status\":\"ok\",\"table\":1,\"width\":3}\na\0   ", 1},
      {"a width of none", "{\"status\":\"ok\",\"table\":1,\"width\":0}\na\0"s, 0},
      {"a width that is no number", "{\"status\":\"ok\",\"table\":1,\"width\":\"1\"}\na\0 "s, 1},
      {"a two-digit place past the table", WideTable(100, {0, 100}), 2},
      {"two-digit places cut in half",
       WideTable(100, {0, 1}).substr(0, WideTable(100, {0, 1}).size() - 1), 2},
      {"a fallback of other values", "{\"status\":\"ok\",\"texts\":[\"a\",1]}", 2},
      {"a fallback of fewer texts", "{\"status\":\"ok\",\"texts\":[\"a\"]}", 2},
      {"no texts at all", "{\"status\":\"ok\"}", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(TextsOf(c.answer, c.count), std::nullopt) << c.what;
}

TEST(BridgeCodecTest, ReadsTheHeader) {
  JsonValue header;
  std::optional<std::string> joined;
  ASSERT_TRUE(
      ReadAnswer("{\"status\":\"gone\",\"count\":12,\"half\":1.5,\"minus\":-1}", &header, &joined));
  // Without a line break joined is left as it was, here unset, which tells an answer without texts
  // from one with an empty body.
  EXPECT_FALSE(joined);
  EXPECT_EQ(StatusOf(header), "gone");
  EXPECT_EQ(SizeOf(header, "count"), 12u);
  // SizeOf takes whole numbers from 0 up. 1.5 differs from its truncated value, -1 is negative,
  // "status" is a text, and the last key is absent.
  EXPECT_EQ(SizeOf(header, "half"), std::nullopt);
  EXPECT_EQ(SizeOf(header, "minus"), std::nullopt);
  EXPECT_EQ(SizeOf(header, "status"), std::nullopt);
  EXPECT_EQ(SizeOf(header, "none"), std::nullopt);
  ASSERT_TRUE(ReadAnswer("{\"status\":7}", &header, &joined));
  EXPECT_EQ(StatusOf(header), "");
}

TEST(BridgeCodecTest, EncodesPositionsAsRuns) {
  EXPECT_EQ(EncodePositions({}), "");
  // A run is its first position and how many follow it: 0, 1, 2, 3 becomes 0+3. Order and
  // duplicates are kept, so 5, 5 stays two entries.
  EXPECT_EQ(EncodePositions({0, 1, 2, 3, 7, 9, 10, -1, 5, 5}), "0+3,7,9+1,-1,5,5");
  // A run has to stop at INT_MAX, as adding 1 to it would be signed overflow. INT_MIN therefore
  // starts an entry of its own.
  EXPECT_EQ(EncodePositions({INT_MAX - 1, INT_MAX, INT_MIN}),
            std::to_string(INT_MAX - 1) + "+1," + std::to_string(INT_MIN));
}

TEST(BridgeCodecTest, NamesActionsAndOutcomesAsTheScriptDoes) {
  EXPECT_STREQ(ActionName(PageAction::Kind::kClick), "click");
  EXPECT_STREQ(ActionName(PageAction::Kind::kSelectIndex), "select");
  EXPECT_STREQ(ActionName(PageAction::Kind::kSetValue), "setValue");
  EXPECT_EQ(ActionName(PageAction::Kind::kNone), nullptr);
  EXPECT_EQ(ActionStatusOf("ok"), ActionStatus::kDone);
  EXPECT_EQ(ActionStatusOf("wrongKind"), ActionStatus::kWrongKind);
  EXPECT_EQ(ActionStatusOf("noOption"), ActionStatus::kNoOption);
  EXPECT_EQ(ActionStatusOf("changed"), ActionStatus::kChanged);
  // A list that is gone is a plain failure as an action status, but has its own page status below.
  EXPECT_EQ(ActionStatusOf("gone"), ActionStatus::kFailed);
  EXPECT_EQ(ActionStatusOf(""), ActionStatus::kFailed);
  EXPECT_EQ(PageStatusOf("ok"), PageStatus::kOk);
  EXPECT_EQ(PageStatusOf("gone"), PageStatus::kGone);
  EXPECT_EQ(PageStatusOf("noDocument"), PageStatus::kNoDocument);
  EXPECT_EQ(PageStatusOf("changed"), PageStatus::kNoDocument);
  // "busy" is in no row of the status table, so it gets the same fallback as a missing document.
  EXPECT_EQ(PageStatusOf("busy"), PageStatus::kNoDocument);
  EXPECT_EQ(OptionNumber(2), 2);
  EXPECT_EQ(OptionNumber(-5), -5);
  // 4294967298 is 2^32 + 2. Cut to 32 bits it would become 2 and address a real option, so it has
  // to turn into -1.
  EXPECT_EQ(OptionNumber(4294967298L), -1);
  EXPECT_EQ(SeenPairs({{"id", "a"}, {"title", ""}}),
            (std::vector<std::string>{"id", "a", "title", ""}));
}

// The script's constants and parameters come from here, so that the two halves cannot drift apart.
TEST(BridgeCodecTest, ThePreludeGivesTheScriptItsConstantsAndParameters) {
  const std::string prelude = BridgeScriptPrelude();
  // The comma or semicolon after each number belongs to the match: it keeps 95 from matching 950,
  // and also fixes the order of the three constants.
  EXPECT_NE(prelude.find("DIGITS = 95,"), std::string::npos) << prelude;
  EXPECT_NE(prelude.find("FIRST_DIGIT = 32,"), std::string::npos) << prelude;
  EXPECT_NE(prelude.find("MAX_TEXT_BYTES = 1048576;"), std::string::npos) << prelude;
  EXPECT_NE(prelude.find("function takeParameters(call) {"), std::string::npos) << prelude;
  EXPECT_NE(prelude.find("} = JSON.parse(call));"), std::string::npos) << prelude;
  for (const char* name : {"operation", "operationId", "positions", "position", "name", "value",
                           "index", "x", "y", "then", "limit", "seen"}) {
    // The first search finds the neutral value in takeParameters, the second the name in the let
    // list. A parameter needs both to be declared and reset on each call.
    EXPECT_NE(prelude.find(std::string(name) + " = "), std::string::npos) << name;
    EXPECT_NE(prelude.find(std::string(name) + ","), std::string::npos) << name;  // declared
  }
}

// The script's text, its modules joined as the page gets them, without its comments.
std::string ScriptCode() {
  const std::string script(BridgeScriptSource("bridge.js"));
  // Comments have to go first, since a name quoted in one would count as a literal, and a constant
  // mentioned in one would count as used.
  return std::regex_replace(script, std::regex("//[^\n]*"), "");
}

// The texts of the quoted literals of code, '...' and "...".
std::set<std::string> Literals(const std::string& code) {
  std::set<std::string> literals;
  // The delimiter re is needed because the pattern itself contains a parenthesis followed by a
  // double quote, which would end a plain raw string. Literals with a backslash do not match.
  // Group 1 holds the text of single quotes, group 2 that of double quotes.
  const std::regex literal(R"re('([^'\\\n]*)'|"([^"\\\n]*)")re");
  for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it)
    literals.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  return literals;
}

// The prelude's named constants of a shared name: NAME = 'name'.
std::vector<std::pair<std::string, std::string>> SharedNames() {
  // The prelude needs a named variable, because the regex iterators point into it throughout the
  // loop.
  const std::string prelude = BridgeScriptPrelude();
  // Pairs, not a map by name: "select" and "fill" each belong to an action and to an element kind,
  // and both constants have to be kept.
  std::vector<std::pair<std::string, std::string>> names;
  // Capitals followed by a quoted value also match the operator words and JOINER, so the tests
  // cover these too. Lists, numbers and the parameters' lower-case names do not match.
  const std::regex constant("([A-Z_]+) = '([^']*)'");
  for (std::sregex_iterator it(prelude.begin(), prelude.end(), constant), end; it != end; ++it)
    names.emplace_back((*it)[1].str(), (*it)[2].str());
  return names;
}

// The names of actions, statuses and element kinds reach the script only from the prelude: the
// script uses each constant and spells none of the names itself, so that a name changed on one
// side cannot leave the other behind.
TEST(BridgeCodecTest, TheScriptTakesTheSharedNamesFromThePrelude) {
  const std::string code = ScriptCode();
  // With no script text, the search for stray literals below would pass without having looked at
  // anything.
  ASSERT_FALSE(code.empty());
  const std::set<std::string> literals = Literals(code);
  // The DOM's own names that are spelled like shared ones: an input's type, an event.
  const std::set<std::string> domNames = {"text", "click"};
  const auto names = SharedNames();
  ASSERT_FALSE(names.empty());
  for (const auto& [constant, name] : names) {
    // The word boundaries keep OP_NO from being found inside a longer name that starts with it.
    EXPECT_TRUE(std::regex_search(code, std::regex("\\b" + constant + "\\b"))) << constant;
    if (!domNames.contains(name)) {
      EXPECT_FALSE(literals.contains(name)) << name;
    }
  }
}

// Every action that the bridge sends and every status that it reads has its constant.
TEST(BridgeCodecTest, ThePreludeNamesEachActionAndActionStatus) {
  std::set<std::string> defined;
  for (const auto& [constant, name] : SharedNames()) defined.insert(name);
  for (PageAction::Kind kind :
       {PageAction::Kind::kClick, PageAction::Kind::kSelectIndex, PageAction::Kind::kSetValue,
        PageAction::Kind::kFillText, PageAction::Kind::kFocus}) {
    // This has to stop the test: the next line makes a std::string of the name, which is undefined
    // for nullptr.
    ASSERT_NE(ActionName(kind), nullptr);
    EXPECT_TRUE(defined.contains(ActionName(kind))) << ActionName(kind);
  }
  EXPECT_EQ(ActionName(PageAction::Kind::kNone), nullptr);
  const std::pair<const char*, ActionStatus> statuses[] = {
      {"ok", ActionStatus::kDone},
      {"wrongKind", ActionStatus::kWrongKind},
      {"noOption", ActionStatus::kNoOption},
      {"changed", ActionStatus::kChanged},
      {"readOnly", ActionStatus::kReadOnly},
      {"disabled", ActionStatus::kDisabled},
      {"refused", ActionStatus::kRefused},
      {"optionDisabled", ActionStatus::kOptionDisabled},
      {"notFocusable", ActionStatus::kNotFocusable},
      {"failed", ActionStatus::kFailed},
      {"gone", ActionStatus::kFailed},
      {"anything else", ActionStatus::kFailed},
  };
  for (const auto& [name, status] : statuses) {
    EXPECT_EQ(ActionStatusOf(name), status) << name;
    // kFailed is also the fallback for unknown text, as the last row shows, so a row with it need
    // not have a constant.
    if (status != ActionStatus::kFailed) {
      EXPECT_TRUE(defined.contains(name)) << name;
    }
  }
}

// The script reads the properties in the engine's order, and has a reader for each of them
// and for no other.
TEST(BridgeCodecTest, TheScriptReadsTheEnginesPropertiesInItsOrder) {
  std::string list;
  std::set<std::string> properties;
  for (const PropertyField& field : kPropertyFields) {
    list.append(list.empty() ? "'" : ", '").append(field.name).append("'");
    properties.emplace(field.name);
  }
  // The brackets are part of the match, so a property that is added, missing or moved fails it.
  EXPECT_NE(BridgeScriptPrelude().find("const PROPERTIES = [" + list + "];"), std::string::npos);
  const std::string code = ScriptCode();
  const size_t begin = code.find("const readers = {");
  ASSERT_NE(begin, std::string::npos);
  // The object ends at the first closing brace and semicolon at the start of a line.
  const std::string readers = code.substr(begin, code.find("\n};", begin) - begin);
  std::set<std::string> read;
  // A reader counts when it is indented by two spaces and written as an arrow function of element.
  // One in another form would be reported as missing.
  const std::regex reader("\n  (\\w+): element =>");
  for (std::sregex_iterator it(readers.begin(), readers.end(), reader), end; it != end; ++it)
    read.insert((*it)[1].str());
  EXPECT_EQ(read, properties);
}

TEST(BridgeCodecTest, TakesTheTextsInTheOrderOfTheFields) {
  // The eight texts differ from each other, so two swapped fields show. PropertiesOf moves them
  // out, so the vector is not read again.
  std::vector<std::string> texts = {"i", "c", "t", "g", "it", "ot", "ih", "oh"};
  const ElementProperties p = PropertiesOf(texts);
  EXPECT_EQ(p.id, "i");
  EXPECT_EQ(p.className, "c");
  EXPECT_EQ(p.title, "t");
  EXPECT_EQ(p.tagName, "g");
  EXPECT_EQ(p.innerText, "it");
  EXPECT_EQ(p.outerText, "ot");
  EXPECT_EQ(p.innerHTML, "ih");
  EXPECT_EQ(p.outerHTML, "oh");
}

TEST(BridgeCodecTest, TellsTheStateOfAPlacedElement) {
  using Kind = ElementState::Kind;
  // A kind counts only with its own member in the right type: a selection list needs a numeric
  // index, a text or fill field a text value. Otherwise the state keeps its defaults, kOther, 0
  // and "". An index of 1e300 is refused before the conversion to long, which would be undefined
  // for it.
  const struct {
    const char* answer;
    Kind kind;
    long selectedIndex;
    const char* value;
  } cases[] = {
      {"{\"kind\":\"select\",\"index\":2}", Kind::kSelect, 2, ""},
      {"{\"kind\":\"select\",\"index\":-1}", Kind::kSelect, -1, ""},
      {"{\"kind\":\"text\",\"value\":\"张三\"}", Kind::kTextInput, 0, "张三"},
      {"{\"kind\":\"fill\",\"value\":\"a\\nb\"}", Kind::kFillField, 0, "a\nb"},
      {"{\"kind\":\"fill\",\"index\":2}", Kind::kOther, 0, ""},
      {"{\"kind\":\"select\",\"index\":\"2\"}", Kind::kOther, 0, ""},
      {"{\"kind\":\"select\",\"index\":1e300}", Kind::kOther, 0, ""},
      {"{\"kind\":\"select\",\"index\":-1e300}", Kind::kOther, 0, ""},
      {"{\"kind\":\"text\",\"value\":3}", Kind::kOther, 0, ""},
      {"{\"kind\":\"other\",\"index\":2,\"value\":\"v\"}", Kind::kOther, 0, ""},
      {"{\"kind\":7,\"index\":2}", Kind::kOther, 0, ""},
      {"{\"index\":2,\"value\":\"v\"}", Kind::kOther, 0, ""},
  };
  for (const auto& c : cases) {
    JsonValue answer;
    ASSERT_TRUE(ReadJson(c.answer, &answer)) << c.answer;
    const ElementState state = StateOf(answer);
    EXPECT_EQ(state.kind, c.kind) << c.answer;
    EXPECT_EQ(state.selectedIndex, c.selectedIndex) << c.answer;
    EXPECT_EQ(state.value, c.value) << c.answer;
  }
}

// What the page changed of an element travels as names and words; anything else is dropped.
TEST(BridgeCodecTest, TellsWhatThePageChangedOfAPlacedElement) {
  std::string manyWords;
  // Gives "w0" to "w99" in quotes, 100 words against the limit of 64 that the last case expects.
  for (int i = 0; i < 100; ++i) manyWords += (i > 0 ? ",\"w" : "\"w") + std::to_string(i) + "\"";
  // In the second case "nope" is no property and 3 and null are no texts, which leaves "id"; the
  // empty word and 7 are dropped from hover, which leaves two. Members that are not arrays give
  // nothing.
  const struct {
    std::string answer;
    std::vector<std::string> changed;
    size_t hoverWords;
  } cases[] = {
      {R"({"kind":"","unsteady":{"changed":["innerText","title"],"hover":["hot"]}})",
       {"innerText", "title"},
       1},
      {R"({"unsteady":{"changed":["nope",3,"id",null],"hover":["",7,"hot","on"]}})", {"id"}, 2},
      {R"({"unsteady":{"changed":"innerText","hover":{"a":"hot"}}})", {}, 0},
      {R"({"unsteady":["innerText"]})", {}, 0},
      {R"({"kind":"select","index":1})", {}, 0},
      {R"({"unsteady":{"hover":[)" + manyWords + "]}}", {}, 64},
  };
  for (const auto& c : cases) {
    JsonValue answer;
    ASSERT_TRUE(ReadJson(c.answer, &answer)) << c.answer;
    const ElementChanges changes = StateOf(answer).changes;
    EXPECT_EQ(changes.changedProperties, c.changed) << c.answer;
    EXPECT_EQ(changes.hoverClasses.size(), c.hoverWords) << c.answer;
  }
}

}  // namespace
