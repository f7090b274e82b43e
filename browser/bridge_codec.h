#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/json_reader.h"
#include "engine/page.h"

// The wire form of the page bridge's calls and answers, the C++ half of the bridge's script
// (browser/bridge/wire.js). It needs no display: everything here is text in and text out.
//
// A call is one JSON text of the script's parameters. An answer is a JSON header, and, when it
// carries texts (one per element read), a line break and the texts in one of two forms:
//   - when the header has "table": N and "width": W, the N distinct texts joined by NUL, a NUL,
//     then for each element W characters: the digits, base kPlaceDigits and most significant
//     first, of its text's place in that table, each digit as the character of code
//     kFirstDigit + digit;
//   - otherwise all texts joined by NUL.
// Texts that hold a NUL or a lone surrogate half go in the header instead, as the array "texts".

// The digits of a text's place in the table form; one or two of them per text.
inline constexpr unsigned kPlaceDigits = 95;
inline constexpr unsigned kFirstDigit = 32;
// The most bytes of UTF-8 that the page sends of one property text.
inline constexpr std::size_t kMaxTextBytes = kMaxPageTextBytes;

// The script text that comes before the bridge's modules (browser/bridge/) in the function the
// page keeps: the constants above, the script's parameters, and takeParameters(call), which sets
// them from the call's JSON text `call`, each to its neutral value when the call leaves it out.
std::string BridgeScriptPrelude();

// Runs of consecutive positions, "first" or "first+more", joined by ",": all positions of a
// large page travel as one short text.
std::string EncodePositions(const std::vector<int>& positions);

// Reads an answer: its JSON header, and into joined the texts after the header's line break, when
// it has them and the caller wants them. False when the header is no JSON text.
bool ReadAnswer(std::string text, JsonValue* header, std::optional<std::string>* joined);

// A non-negative whole number member of an answer's header.
std::optional<size_t> SizeOf(const JsonValue& header, std::string_view key);

// The count texts that an answer carries, after its header (joined) or in it; false, with texts
// empty or partial, when the answer does not carry exactly count texts in one of its forms.
bool TakeTexts(JsonValue& header, const std::optional<std::string>& joined, size_t count,
               std::vector<std::string>* texts);

// The header's "status", or "" when it has none.
std::string_view StatusOf(const JsonValue& header);

// The texts of an element, in the order of kPropertyFields (that of the script's table).
ElementProperties PropertiesOf(std::vector<std::string>& texts);

// The action status that the script's status text names (kFailed for any other).
ActionStatus ActionStatusOf(std::string_view status);

// The status of the call that the script's status text names: kOk, kGone for a list that is gone,
// kNoDocument for any other.
PageStatus PageStatusOf(std::string_view status);

// The script's name of an action, or nullptr for none.
const char* ActionName(PageAction::Kind kind);

// Names and texts, one after the other, as the script takes them.
std::vector<std::string> SeenPairs(const std::vector<SeenText>& seen);

// The property, operator and value of each condition of command (clamped to kMaxConditions),
// one after the other, as the script's search takes them.
std::vector<std::string> ConditionTriples(const ParsedCommand& command);

// An index that no 32-bit option number can hold addresses no option, like any index past the
// list's end; -1 has that effect without the wrap-around of the page's 32-bit conversion.
int32_t OptionNumber(long index);

// What an answer that places an element tells of it: a selection list and its choice ("index"),
// a text input and its value, or neither; and what the page changed of it ("unsteady": the names
// of the properties that changed, "changed", and the class words that came with the pointer,
// "hover").
ElementState StateOf(const JsonValue& answer);
