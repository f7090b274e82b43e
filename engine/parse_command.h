#pragma once

#include <array>
#include <string>

// One condition of a command: property name, operator word and value, each trimmed.
struct Condition {
  std::string property, op, value;
};

constexpr int kMaxConditions = 10;

// A command line split into its pieces.
struct ParsedCommand {
  std::string action;  // the text before the first " that ", trimmed; empty without " that "
  int ordinal = 0;     // the number after the first "element" in action, or 0
  std::array<Condition, kMaxConditions> conditions;
  int conditionCount = 0;  // slots visited, from 0 upward
};

// Splits a command line into action, ordinal and up to kMaxConditions conditions. Never fails:
// a malformed line yields pieces that find nothing or name no action.
ParsedCommand ParseCommand(const std::string& line);
