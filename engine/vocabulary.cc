#include "engine/vocabulary.h"

namespace {

// Whether action begins with word as a whole word (see FindVerb).
bool BeginsWithWord(const Verb& verb, std::string_view action) {
  if (!action.starts_with(verb.word)) return false;
  if (action.size() == verb.word.size()) return verb.alone;
  const char next = action[verb.word.size()];
  return next == ' ' || (verb.numbered && next >= '0' && next <= '9');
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
