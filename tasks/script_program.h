#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A script file's lines read into steps, its blocks checked whole before any line runs: the
// block lines (repeat, if, else, while, end, store, assert, echo, stop; the kScriptBlock rows of
// kVerbs) and the command lines between them. A file without block lines is its command lines in
// their order.

enum class ScriptStepKind {
  kLine,
  kRepeat,
  kIf,
  kElse,
  kWhile,
  kEnd,
  kStore,
  kAssert,
  kEcho,
  kStop,
  kTimeout
};

struct ScriptStep {
  ScriptStepKind kind;
  // kLine: the line as the file holds it; kIf, kWhile and kAssert: the line, trimmed, whose
  // conditions the page searches; kStore: the property read that it runs ("innerText element that
  // ..."); kEcho: the text after the word.
  std::string text;
  std::string source;    // "FILE:LINE"
  int count = 0;         // kRepeat: its passes; kTimeout: its seconds
  bool negated = false;  // kIf and kWhile with "not"
  std::string name;      // kStore: the variable that takes the text read
  // kRepeat: its block holds nothing but empty repeats, so that its passes do nothing and are
  // passed over at once.
  bool idle = false;
  // The step that the block goes on to: kRepeat and kWhile their end, kIf its else or its end,
  // kElse its end, kEnd the step that opened its block. -1 for the other kinds.
  int jump = -1;
};

struct ScriptProgram {
  std::vector<ScriptStep> steps;
  // The variables that the script makes itself: "i" when it holds a loop, and each name stored.
  std::set<std::string, std::less<>> madeNames;

  // Whether any step is a block line: a file without one runs as its lines were always run.
  bool HasBlocks() const;
};

// Whether a variable of this name holds a secret (a --var or the profile's vars file).
using IsSecretName = std::function<bool(std::string_view name)>;

inline constexpr int kMaxRepeatCount = 100000;
// The variable that holds the pass number of the innermost loop.
inline constexpr std::string_view kLoopVariable = "i";
// The longest time a timeout line gives a line to find its element: the queue's drop of a line
// that finds the page busy, whose clock it shares.
inline constexpr int kMaxTimeoutSeconds = 120;

// Reads lines (each ended by "\n", as ScriptPlan holds them) with the source of each line
// (fewer sources leave the rest unnamed) into their steps. nullopt, with one message
// "FILE:LINE: ..." in error, for the first fault: a block word that is none (a first word that
// begins like one in any case: "endif", "End"), a block line that is not written as its usage, a
// count of repeat outside 1 to kMaxRepeatCount, seconds of timeout outside 0 to kMaxTimeoutSeconds,
// an end without a block, an else outside an if or after its else, a block without its end (the
// innermost open one is named), a store into a secret's name or into "i".
std::optional<ScriptProgram> ReadScriptProgram(const std::string& lines,
                                               const std::vector<std::string>& sources,
                                               const IsSecretName& isSecret, std::string* error);
