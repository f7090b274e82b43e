#include "engine/find_element.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/text.h"

namespace {

// The test that an operator names, found once per condition rather than once per element.
enum class Test { kEqual, kDifferent, kHave, kNo, kAlways };

Test TestOf(const std::string& op) {
  if (op == "=") return Test::kEqual;
  if (op == "!=") return Test::kDifferent;
  if (op == "have") return Test::kHave;
  if (op == "no") return Test::kNo;
  return Test::kAlways;
}

bool Holds(Test test, const std::string& text, const std::string& value) {
  switch (test) {
    case Test::kEqual:
      return text == value;
    case Test::kDifferent:
      return text != value;
    case Test::kHave:
      return FindText(text, value, 0) != -1;
    case Test::kNo:
      return FindText(text, value, 0) == -1;
    case Test::kAlways:
      break;
  }
  return true;
}

bool HasOuterBlank(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

// A page that holds no HTML document, or whose element list is gone, has no element to offer:
// both end the search as not found.
SearchOutcome FailedSearch(PageStatus status) {
  return {status == PageStatus::kBusy ? SearchResult::kBusy : SearchResult::kNotFound};
}

// Reads the named property of all elements at positions in one round trip; a name that is none
// of the eight reads as empty without one.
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

// How many elements a search with one condition tests before it reads the rest of the page: when
// its element is among them, as it often is near the top of a page, the rest is never read.
constexpr int kHeadElements = 512;
// A search that has to test every element before it knows its element.
constexpr size_t kAllElements = SIZE_MAX;

// Keeps the elements from `from` on whose texts meet condition, appending them to candidates.
void AppendPassing(const Condition& condition, bool trimProperty, int from,
                   std::vector<std::string>& texts, std::vector<int>* candidates) {
  std::vector<int> read(texts.size());
  std::iota(read.begin(), read.end(), from);
  KeepPassing(condition, trimProperty, texts, &read);
  candidates->insert(candidates->end(), read.begin(), read.end());
}

// Begins the operation with all its elements as candidates, and keeps those that meet first
// (when there is one): its property is read in the call that takes the list. When the search
// can stop once `enough` elements have passed, that call reads only the head of the list, and the
// rest is read when the head holds fewer.
PageStatus BeginMatching(IPage& page, const Condition* first, bool trimProperty, size_t enough,
                         std::vector<int>* candidates) {
  candidates->clear();
  if (first == nullptr || FindPropertyField(first->property) == nullptr) {
    int count = 0;
    const PageStatus status = page.BeginOperation(&count);
    if (status != PageStatus::kOk) return status;
    candidates->resize(std::max(count, 0));
    std::iota(candidates->begin(), candidates->end(), 0);
    if (first != nullptr) {  // a name that is none of the eight reads as empty for all
      std::vector<std::string> texts(candidates->size());
      KeepPassing(*first, trimProperty, texts, candidates);
    }
    return PageStatus::kOk;
  }
  std::vector<std::string> texts;
  bool more = false;
  PageStatus status = page.BeginOperationReading(
      first->property, enough != kAllElements ? kHeadElements : -1, &texts, &more);
  if (status != PageStatus::kOk) return status;
  const int headSize = static_cast<int>(texts.size());
  AppendPassing(*first, trimProperty, 0, texts, candidates);
  if (!more || candidates->size() >= enough) return PageStatus::kOk;
  status = page.ReadRest(first->property, headSize, &texts);
  if (status != PageStatus::kOk) return status;
  AppendPassing(*first, trimProperty, headSize, texts, candidates);
  return PageStatus::kOk;
}

}  // namespace

void KeepPassing(const Condition& condition, bool trimProperty, std::vector<std::string>& texts,
                 std::vector<int>* candidates) {
  const Test test = TestOf(condition.op);
  std::vector<int> kept;
  for (std::size_t k = 0; k < candidates->size(); ++k) {
    std::string& text = texts[k];
    if (trimProperty && HasOuterBlank(text)) text = TrimBlanks(std::move(text));
    if (Holds(test, text, condition.value)) kept.push_back((*candidates)[k]);
  }
  *candidates = std::move(kept);
}

// Keeps the candidates that meet condition, reading its property for all of them in one call.
PageStatus KeepMatching(IPage& page, const Condition& condition, bool trimProperty,
                        std::vector<int>* candidates) {
  std::vector<std::string> texts;
  PageStatus status = ReadProperties(page, condition.property, *candidates, &texts);
  if (status != PageStatus::kOk) return status;
  KeepPassing(condition, trimProperty, texts, candidates);
  return PageStatus::kOk;
}

// Each condition is tested on all elements that passed the ones before it, with one property
// read for all of them (the first one's in the call that takes the list, in two parts when there
// is only one condition), so the round trips grow with the conditions, not with the elements. The
// elements left are exactly those that a test of each element in turn would accept, in document
// order, and the ordinal picks among them.
SearchOutcome FindElement(IPage& page, IPanes& panes, const ParsedCommand& command,
                          bool trimProperty, const PageAction& then) {
  if (page.Busy()) return {SearchResult::kBusy};
  const int conditionCount = std::clamp(command.conditionCount, 0, kMaxConditions);
  const auto chosen = static_cast<size_t>(std::max(command.ordinal, 0));
  // With one condition, the chosen element is known once that many elements have passed it.
  const size_t enough = conditionCount == 1 ? chosen + 1 : kAllElements;
  std::vector<int> candidates;
  PageStatus status = BeginMatching(page, conditionCount > 0 ? &command.conditions[0] : nullptr,
                                    trimProperty, enough, &candidates);
  if (status != PageStatus::kOk) return FailedSearch(status);
  for (int i = 1; i < conditionCount && !candidates.empty(); ++i) {
    status = KeepMatching(page, command.conditions[i], trimProperty, &candidates);
    if (status != PageStatus::kOk) return FailedSearch(status);
  }

  if (chosen >= candidates.size()) return {SearchResult::kNotFound};
  const int position = candidates[chosen];
  ElementProperties properties;
  ActionStatus acted = ActionStatus::kDone;
  status = page.ReadAllThenAct(position, then, &properties, &acted);
  if (status != PageStatus::kOk) return FailedSearch(status);
  panes.SetInfoText(FormatElementInfo(properties));
  return {SearchResult::kFound, position, acted};
}

std::string ReadElementProperty(IPage& page, int position, const std::string& name) {
  std::string text;
  ReadElementProperty(page, position, name, &text);
  return text;
}

PageStatus ReadElementProperty(IPage& page, int position, const std::string& name,
                               std::string* text) {
  std::vector<std::string> texts;
  PageStatus status = ReadProperties(page, name, {position}, &texts);
  if (status == PageStatus::kOk) *text = std::move(texts.front());
  return status;
}

bool TestCondition(const std::string& text, const std::string& op, const std::string& value) {
  return Holds(TestOf(op), text, value);
}

std::string FormatElementInfo(const ElementProperties& p) {
  std::string info;
  for (const PropertyField& field : kPropertyFields) {
    info.append(field.name).append("[").append(p.*field.member).append("]\r\n");
  }
  return info;
}
