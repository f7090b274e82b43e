#pragma once

#include <array>
#include <string>

// One condition of a command: property name, operator word and value, each trimmed.
struct Condition {
  std::string property, op, value;
  // The line's text from where the condition begins to its "AND " or the end, without the
  // blanks at its end: the condition as the user wrote it.
  std::string text;
};

constexpr int kMaxConditions = 10;

// A command line split into its pieces.
struct ParsedCommand {
  std::string action;  // the text before the first " that ", trimmed; empty without " that "
  int ordinal = 0;     // the number after the first "element" in action, or 0
  std::array<Condition, kMaxConditions> conditions;
  int conditionCount = 0;      // slots visited, from 0 upward
  bool hasThat = false;        // the line holds " that "
  bool conditionsCut = false;  // text follows the last condition that a slot could take
  // The last condition and its "AND", when the line's last word is that joiner with no
  // condition after it; else empty.
  std::string trailingJoiner;
};

// Splits a command line into action, ordinal and up to kMaxConditions conditions. Never fails:
// a malformed line yields pieces that find nothing or name no action.
ParsedCommand ParseCommand(const std::string& line);
