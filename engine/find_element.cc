#include "engine/find_element.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/text.h"

namespace {

// The test that an operator names, found once per condition rather than once per element;
// nullptr (an operator that is none of the operators) always holds.
const ConditionTest* TestOf(const std::string& op) {
  const OperatorWord* word = FindOperator(op);
  return word == nullptr ? nullptr : &word->test;
}

bool Holds(const ConditionTest* test, const std::string& text, const std::string& value) {
  if (test == nullptr) return true;
  switch (*test) {
    case ConditionTest::kEqual:
      return text == value;
    case ConditionTest::kDifferent:
      return text != value;
    case ConditionTest::kHave:
      return FindText(text, value, 0) != -1;
    case ConditionTest::kNo:
      return FindText(text, value, 0) == -1;
  }
  return true;
}

bool HasOuterBlank(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

// Holds on text as the search tests it: trimmed of blanks when trimProperty is true.
bool HoldsOn(const ConditionTest* test, bool trimProperty, const std::string& text,
             const std::string& value) {
  return trimProperty && HasOuterBlank(text) ? Holds(test, TrimBlanks(text), value)
                                             : Holds(test, text, value);
}

// A text that fills a read but for a character's bytes may be the start of a longer one that the
// page cut; a text longer than any read gives was not cut (the in-memory page holds whole texts).
bool MayBeCut(const std::string& text) {
  return text.size() > kMaxPageTextBytes - 4 && text.size() <= kMaxPageTextBytes;
}

enum class EVerdict { kHolds, kFails, kUndecided };

// The test on a text of which only the start is known. Trimmed, that start is still a start of
// the whole text trimmed. Decided only where every whole text with that start decides alike: a
// value found in the start is in the whole, and the whole can equal only a value that begins with
// the start.
EVerdict VerdictOnStart(const ConditionTest* test, bool trimProperty, const std::string& text,
                        const std::string& value) {
  if (test == nullptr) return EVerdict::kHolds;
  const std::string start = trimProperty ? TrimBlanks(text) : text;
  const bool inStart = FindText(start, value, 0) != -1;
  const bool mayEqual = value.starts_with(start);
  switch (*test) {
    case ConditionTest::kEqual:
      return mayEqual ? EVerdict::kUndecided : EVerdict::kFails;
    case ConditionTest::kDifferent:
      return mayEqual ? EVerdict::kUndecided : EVerdict::kHolds;
    case ConditionTest::kHave:
      return inStart ? EVerdict::kHolds : EVerdict::kUndecided;
    case ConditionTest::kNo:
      return inStart ? EVerdict::kFails : EVerdict::kUndecided;
  }
  return EVerdict::kUndecided;
}

// The test on text as the search tests it; on a text that may have been cut, as far as its start
// decides it.
EVerdict VerdictOn(const ConditionTest* test, bool trimProperty, const std::string& text,
                   const std::string& value) {
  if (MayBeCut(text)) return VerdictOnStart(test, trimProperty, text, value);
  return HoldsOn(test, trimProperty, text, value) ? EVerdict::kHolds : EVerdict::kFails;
}

// A page that holds no HTML document, or whose element list is gone, has no element to offer:
// both end the search as not found.
SearchOutcome FailedSearch(PageStatus status) {
  return {status == PageStatus::kBusy ? SearchResult::kBusy : SearchResult::kNotFound};
}

// Reads the named property of all elements at positions in one round trip; a name that is none
// of the properties reads as empty without one.
PageStatus ReadProperties(IPage& page, const std::string& name, const std::vector<int>& positions,
                          std::vector<std::string>* texts) {
  texts->clear();
  if (FindPropertyField(name) != nullptr) {
    PageStatus status = page.ReadProperty(name, positions, texts);
    if (status != PageStatus::kOk) return status;
  }
  texts->resize(positions.size());  // an answer that falls short reads as empty texts
  return PageStatus::kOk;
}

// The elements still in question, each with the texts of the conditions tested so far as they
// were read (untrimmed): texts[i][k] is the text of condition i for positions[k].
struct Candidates {
  std::vector<int> positions;
  std::vector<std::vector<std::string>> texts;
};

// Keeps the candidates that meet condition; texts holds their property texts, in order, and
// joins the candidates' texts for the elements kept.
void KeepPassing(const Condition& condition, bool trimProperty, std::vector<std::string>&& texts,
                 Candidates* candidates) {
  const ConditionTest* test = TestOf(condition.op);
  std::vector<bool> keep(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    // Only a condition that the texts read decide is met: a cut text that leaves it open keeps
    // the element out, since nothing else decides for this search.
    keep[k] = VerdictOn(test, trimProperty, texts[k], condition.value) == EVerdict::kHolds;
  }
  candidates->texts.push_back(std::move(texts));
  auto filter = [&keep](auto& items) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < keep.size(); ++k) {
      if (!keep[k]) continue;
      if (kept != k) items[kept] = std::move(items[k]);
      ++kept;
    }
    items.resize(kept);
  };
  filter(candidates->positions);
  for (std::vector<std::string>& read : candidates->texts) filter(read);
}

// Keeps the candidates that meet condition, reading its property for all of them in one call.
PageStatus KeepMatching(IPage& page, const Condition& condition, bool trimProperty,
                        Candidates* candidates) {
  std::vector<std::string> texts;
  PageStatus status = ReadProperties(page, condition.property, candidates->positions, &texts);
  if (status != PageStatus::kOk) return status;
  KeepPassing(condition, trimProperty, std::move(texts), candidates);
  return PageStatus::kOk;
}

// How many elements a search with one condition tests before it reads the rest of the page: when
// its element is among them, as it often is near the top of a page, the rest is never read.
constexpr int kHeadElements = 512;
// A search that has to test every element before it knows its element.
constexpr size_t kAllElements = SIZE_MAX;

// Keeps the elements of the list from position `from` on, whose texts are texts, that meet the
// first condition, appending them and their texts to candidates.
void AppendPassing(const Condition& condition, bool trimProperty, int from,
                   std::vector<std::string>&& texts, Candidates* candidates) {
  Candidates read;
  read.positions.resize(texts.size());
  std::iota(read.positions.begin(), read.positions.end(), from);
  KeepPassing(condition, trimProperty, std::move(texts), &read);
  if (candidates->texts.empty()) candidates->texts.emplace_back();
  std::vector<std::string>& kept = candidates->texts.front();
  candidates->positions.insert(candidates->positions.end(), read.positions.begin(),
                               read.positions.end());
  kept.insert(kept.end(), std::make_move_iterator(read.texts.front().begin()),
              std::make_move_iterator(read.texts.front().end()));
}

// Begins the operation with all the elements of its list as candidates, and keeps those that
// meet first (when there is one): its property is read in the call that takes the list, which
// may hold only the elements that can pass narrowing. When the search can stop once
// `enough` elements have passed, that call reads only the head of them, and the rest is read
// when the head holds fewer.
PageStatus BeginMatching(IPage& page, const Condition* first, const Condition* narrowing,
                         bool trimProperty, size_t enough, Candidates* candidates) {
  *candidates = Candidates();
  if (first == nullptr || FindPropertyField(first->property) == nullptr) {
    int count = 0;
    const PageStatus status = page.BeginOperation(&count);
    if (status != PageStatus::kOk) return status;
    candidates->positions.resize(std::max(count, 0));
    std::iota(candidates->positions.begin(), candidates->positions.end(), 0);
    if (first != nullptr) {  // a name that is none of the properties reads as empty for all
      KeepPassing(*first, trimProperty, std::vector<std::string>(candidates->positions.size()),
                  candidates);
    }
    return PageStatus::kOk;
  }
  std::vector<std::string> texts;
  bool more = false;
  PageStatus status = page.BeginOperationReading(
      narrowing, trimProperty, first->property,
      enough != kAllElements ? static_cast<int>(std::clamp<size_t>(enough, kHeadElements, INT_MAX))
                             : -1,
      &texts, &more);
  if (status != PageStatus::kOk) return status;
  const int headSize = static_cast<int>(texts.size());
  AppendPassing(*first, trimProperty, 0, std::move(texts), candidates);
  if (!more || candidates->positions.size() >= enough) return PageStatus::kOk;
  status = page.ReadRest(first->property, headSize, &texts);
  if (status != PageStatus::kOk) return status;
  AppendPassing(*first, trimProperty, headSize, std::move(texts), candidates);
  return PageStatus::kOk;
}

// The texts that the search read for the candidate at index, one per condition that names one of
// the properties.
std::vector<SeenText> SeenTexts(const ParsedCommand& command, int conditionCount,
                                Candidates& candidates, std::size_t index) {
  std::vector<SeenText> seen;
  for (int i = 0; i < conditionCount; ++i) {
    const std::string& name = command.conditions[i].property;
    if (FindPropertyField(name) == nullptr) continue;
    seen.push_back({name, std::move(candidates.texts[i][index])});
  }
  return seen;
}

}  // namespace

// Each condition is tested on all elements that passed the ones before it, with one property
// read for all of them (the first one's in the call that takes the list, in two parts when there
// is only one condition), so the round trips grow with the conditions, not with the elements. The
// elements left are exactly those that a test of each element in turn would accept, in document
// order, and the ordinal picks among them.
SearchOutcome FindElement(IPage& page, IInfoPane& infoPane, const ParsedCommand& command,
                          bool trimProperty, const PageAction& then) {
  if (page.Busy()) return {SearchResult::kBusy};
  const FramePath frame = page.CurrentFrame();  // the element's, whatever the action chooses
  const int conditionCount = std::clamp(command.conditionCount, 0, kMaxConditions);
  const auto chosen = static_cast<size_t>(std::max(command.ordinal, 0));
  // With one condition, the chosen element is known once that many elements have passed it.
  const size_t enough = conditionCount == 1 ? chosen + 1 : kAllElements;
  Candidates candidates;
  PageStatus status = BeginMatching(page, conditionCount > 0 ? &command.conditions[0] : nullptr,
                                    NarrowingCondition(command), trimProperty, enough, &candidates);
  if (status != PageStatus::kOk) return FailedSearch(status);
  for (int i = 1; i < conditionCount && !candidates.positions.empty(); ++i) {
    status = KeepMatching(page, command.conditions[i], trimProperty, &candidates);
    if (status != PageStatus::kOk) return FailedSearch(status);
  }

  if (chosen >= candidates.positions.size()) return {SearchResult::kNotFound};
  const int position = candidates.positions[chosen];
  PageAction action = then;
  if (action.kind != PageAction::Kind::kNone) {
    action.seen = SeenTexts(command, conditionCount, candidates, chosen);
  }
  ElementProperties properties;
  ActionStatus acted = ActionStatus::kDone;
  status = page.ReadAllThenAct(position, action, &properties, &acted);
  // An action that was sent counts as done, answered or not: it is never sent again.
  if (acted == ActionStatus::kUnanswered) return {SearchResult::kFound, position, acted};
  if (status != PageStatus::kOk) return FailedSearch(status);
  if (acted == ActionStatus::kChanged) return {SearchResult::kNotFound};
  infoPane.SetInfoText(FormatFoundInfo(properties, frame));
  return {SearchResult::kFound, position, acted};
}

// The page tests each element by the same rules in the same call as it acts: one round trip where
// FindElement makes one per condition and one for the action.
SearchOutcome SearchElement(IPage& page, IInfoPane& infoPane, const ParsedCommand& command,
                            bool trimProperty, const PageAction& then) {
  if (page.Busy()) return {SearchResult::kBusy};
  if (!CanSearchAsData(command)) return FindElement(page, infoPane, command, trimProperty, then);
  const FramePath frame = page.CurrentFrame();
  FoundElement found;
  const PageStatus status = page.FindAndAct(command, trimProperty, then, &found);
  if (status == PageStatus::kOk && found.result == FoundElement::Result::kNotSearched) {
    return FindElement(page, infoPane, command, trimProperty, then);
  }
  // An action that was sent counts as done, answered or not: it is never sent again.
  if (found.acted == ActionStatus::kUnanswered) {
    return {SearchResult::kFound, found.position, found.acted};
  }
  if (status != PageStatus::kOk) return FailedSearch(status);
  if (found.result != FoundElement::Result::kFound) return {SearchResult::kNotFound};
  if (!MeetsConditions(command, trimProperty, found.properties)) {
    const bool acted = then.kind != PageAction::Kind::kNone && found.acted == ActionStatus::kDone;
    return {SearchResult::kMismatch, found.position,
            acted ? ActionStatus::kDone : ActionStatus::kFailed};
  }
  infoPane.SetInfoText(FormatFoundInfo(found.properties, frame));
  return {SearchResult::kFound, found.position, found.acted};
}

bool CanSearchAsData(const ParsedCommand& command) {
  const int conditionCount = std::clamp(command.conditionCount, 0, kMaxConditions);
  return std::all_of(command.conditions.begin(), command.conditions.begin() + conditionCount,
                     [](const Condition& c) {
                       return FirstInvalidUtf8Line(c.property) == 0 &&
                              FirstInvalidUtf8Line(c.op) == 0 && FirstInvalidUtf8Line(c.value) == 0;
                     });
}

bool MeetsConditions(const ParsedCommand& command, bool trimProperty,
                     const ElementProperties& properties) {
  const int conditionCount = std::clamp(command.conditionCount, 0, kMaxConditions);
  static const std::string kEmpty;
  return std::all_of(command.conditions.begin(), command.conditions.begin() + conditionCount,
                     [&](const Condition& c) {
                       const PropertyField* field = FindPropertyField(c.property);
                       return VerdictOn(TestOf(c.op), trimProperty,
                                        field != nullptr ? properties.*field->member : kEmpty,
                                        c.value) != EVerdict::kFails;
                     });
}

PageStatus ReadElementProperty(IPage& page, int position, const std::string& name,
                               std::string* text) {
  std::vector<std::string> texts;
  PageStatus status = ReadProperties(page, name, {position}, &texts);
  if (status == PageStatus::kOk) *text = std::move(texts.front());
  return status;
}

// The page's lookups find attribute texts; the id, className and title properties are those
// texts. A text the page holds with a lone surrogate half reaches the engine with U+FFFD in its
// place, and a NUL has no place in a selector: such values are tested on every element.
bool CanNarrowBy(const Condition& condition) {
  const bool lookupProperty = condition.property == "id" || condition.property == "className" ||
                              condition.property == "title";
  const bool passesOnlyWhereFound = condition.op == "=" || condition.op == "have";
  const std::string& value = condition.value;
  return lookupProperty && passesOnlyWhereFound && !value.empty() &&
         FirstInvalidUtf8Line(value) == 0 && value.find('\0') == std::string::npos &&
         value.find("\xEF\xBF\xBD") == std::string::npos;
}

const Condition* NarrowingCondition(const ParsedCommand& command) {
  for (int i = 0; i < std::clamp(command.conditionCount, 0, kMaxConditions); ++i) {
    if (CanNarrowBy(command.conditions[i])) return &command.conditions[i];
  }
  return nullptr;
}

bool TestCondition(const std::string& text, const std::string& op, const std::string& value) {
  return Holds(TestOf(op), text, value);
}

bool IsOperator(const std::string& op) { return FindOperator(op) != nullptr; }

std::string FrameText(const FramePath& frame) {
  if (frame.empty()) return "top";
  std::string text;
  for (const int index : frame) {
    if (!text.empty()) text += '/';
    text += std::to_string(index);
  }
  return text;
}

std::string FormatFoundInfo(const ElementProperties& properties, const FramePath& frame) {
  std::string info = FormatElementInfo(properties);
  if (!frame.empty()) info.append("frame[").append(FrameText(frame)).append("]\r\n");
  return info;
}

std::string FormatElementInfo(const ElementProperties& p) {
  std::string info;
  for (const PropertyField& field : kPropertyFields) {
    info.append(field.name).append("[").append(PaneText(p.*field.member)).append("]\r\n");
  }
  return info;
}
