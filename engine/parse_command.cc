#include "engine/parse_command.h"

#include <algorithm>

#include "engine/text.h"
#include "engine/vocabulary.h"

namespace {

constexpr std::string_view kThat = " that ";
constexpr std::string_view kAnd = "AND ";
constexpr std::string_view kElement = "element";

// The trimmed text from position from up to, not including, position to.
std::string Piece(const std::string& line, int from, int to) {
  return TrimBlanks(line.substr(from, to - from));
}

// Reads slot condition starting at s; returns where the next condition starts. A missing blank
// makes the search for the next piece start over at 0 (-1 + 1); the caller's bound of
// kMaxConditions slots ends the loop all the same.
int ReadCondition(const std::string& line, int s, Condition* condition) {
  const int written = FindText(line, kAnd, s);
  condition->text = line.substr(s, written == -1 ? std::string::npos : written - s);
  condition->text.erase(condition->text.find_last_not_of(' ') + 1);
  int e = FindText(line, " ", s);
  if (e > s) condition->property = Piece(line, s, e);
  s = e + 1;
  e = FindText(line, " ", s);
  if (e > s) condition->op = Piece(line, s, e);
  s = e + 1;
  e = FindText(line, kAnd, s);
  if (e == -1) e = static_cast<int>(line.size());
  if (e > s) condition->value = Piece(line, s, e);
  return e + static_cast<int>(kAnd.size());
}

// The number that "element%d" reads after the first "element" in action, or 0; of the frame
// verb, the number that "frame%d" reads after its word.
int ReadOrdinal(const std::string& action) {
  const std::string_view frame = VerbOfKind(VerbKind::kFrame).word;
  if (action.starts_with(frame)) {
    return ScanInt(std::string_view(action).substr(frame.size())).value_or(0);
  }
  int q = FindText(action, kElement, 0);
  if (q == -1) return 0;
  return ScanInt(std::string_view(action).substr(q + kElement.size())).value_or(0);
}

// The condition written before a last word "AND" of line, with that "AND"; empty for a line
// whose last word (blanks at its end aside) is another. The condition starts after the "AND "
// before it or after " that " (at conditionsStart).
std::string TrailingJoiner(const std::string& line, size_t conditionsStart) {
  std::string written = line.substr(0, line.find_last_not_of(' ') + 1);
  constexpr std::string_view kLastJoiner = " AND";
  if (!written.ends_with(kLastJoiner) || written.size() < conditionsStart) return {};
  written.resize(written.size() - kLastJoiner.size());
  const size_t joiner = written.rfind(kAnd);
  const size_t start = joiner == std::string::npos || joiner < conditionsStart
                           ? conditionsStart
                           : joiner + kAnd.size();
  return TrimBlanks(written.substr(std::min(start, written.size()))) + std::string(kLastJoiner);
}

}  // namespace

ParsedCommand ParseCommand(const std::string& line) {
  ParsedCommand parsed;
  const int length = static_cast<int>(line.size());
  const int p = FindText(line, kThat, 0);
  parsed.hasThat = p != -1;
  if (parsed.hasThat) parsed.action = Piece(line, 0, p);
  // Without " that " p is -1, and the conditions are read from byte 5 on.
  int s = p + static_cast<int>(kThat.size());
  while (s < length && parsed.conditionCount < kMaxConditions) {
    s = ReadCondition(line, s, &parsed.conditions[parsed.conditionCount]);
    ++parsed.conditionCount;
  }
  parsed.conditionsCut = s < length;
  if (parsed.hasThat) parsed.trailingJoiner = TrailingJoiner(line, p + kThat.size());
  parsed.ordinal = ReadOrdinal(parsed.action);
  return parsed;
}
