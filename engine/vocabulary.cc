#include "engine/vocabulary.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether rest, the text after a numbered word, begins with a number as "%d" reads it there: a
// digit, or a sign and a digit.
bool BeginsWithNumber(std::string_view rest) {
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.remove_prefix(1);
  return !rest.empty() && IsDigit(rest[0]);
}

// Whether action begins with word as a whole word (see FindVerb).
bool BeginsWithWord(const Verb& verb, std::string_view action) {
  if (!action.starts_with(verb.word)) return false;
  const std::string_view rest = action.substr(verb.word.size());
  if (rest.empty()) return verb.alone;
  return rest[0] == ' ' || (verb.numbered && BeginsWithNumber(rest));
}

bool Names(const Verb& verb, std::string_view action) {
  if (verb.kind == VerbKind::kReadProperty) return PropertyOfAction(action) != nullptr;
  return BeginsWithWord(verb, action);
}

}  // namespace

const Verb* FindVerb(std::string_view action, VerbContext context) {
  const Verb* found = nullptr;
  for (const Verb& verb : kVerbs) {
    if ((verb.contexts & context) == 0 || !Names(verb, action)) continue;
    if (found == nullptr || verb.word.size() > found->word.size()) found = &verb;
  }
  return found;
}

const PropertyField* PropertyOfAction(std::string_view action) {
  return FindPropertyField(action.substr(0, action.find(' ')));
}
