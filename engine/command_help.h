#pragma once

#include <string>

// The command language explained for its users, in one place: velmora --help prints the
// summary after its options, and the 命令说明 window shows the summary and the examples.

// The actions, properties, operators, the ordinal, "AND ", the brackets of set, the lines only
// scripts know, and two examples.
std::string CommandLanguageSummary();

// Example commands, one a line, as the README lists them.
std::string CommandExamples();

// What the 命令说明 window shows: the summary, then the examples.
std::string CommandHelpText();
