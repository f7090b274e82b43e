#include "engine/find_element.h"

#include <algorithm>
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

// Keeps the candidates that meet condition; texts holds their property texts, in order.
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

// Begins the operation with all its elements as candidates, and keeps those that meet first
// (when there is one): its property is read in the same call as the list is taken.
PageStatus BeginMatching(IPage& page, const Condition* first, bool trimProperty,
                         std::vector<int>* candidates) {
  int count = 0;
  std::vector<std::string> texts;
  const bool readsFirst = first != nullptr && FindPropertyField(first->property) != nullptr;
  PageStatus status = readsFirst ? page.BeginOperationReading(first->property, &count, &texts)
                                 : page.BeginOperation(&count);
  if (status != PageStatus::kOk) return status;
  candidates->resize(std::max(count, 0));
  std::iota(candidates->begin(), candidates->end(), 0);
  if (first == nullptr) return PageStatus::kOk;
  texts.resize(candidates->size());  // an answer that falls short reads as empty texts
  KeepPassing(*first, trimProperty, texts, candidates);
  return PageStatus::kOk;
}

}  // namespace

// Each condition is tested on all elements that passed the ones before it, with one property
// read for all of them (the first one's in the call that takes the list), so the round trips grow
// with the conditions, not with the elements. The
// elements left are exactly those that a test of each element in turn would accept, in document
// order, and the ordinal picks among them.
SearchOutcome FindElement(IPage& page, IPanes& panes, const ParsedCommand& command,
                          bool trimProperty, const PageAction& then) {
  if (page.Busy()) return {SearchResult::kBusy};
  const int conditionCount = std::clamp(command.conditionCount, 0, kMaxConditions);
  std::vector<int> candidates;
  PageStatus status = BeginMatching(page, conditionCount > 0 ? &command.conditions[0] : nullptr,
                                    trimProperty, &candidates);
  if (status != PageStatus::kOk) return FailedSearch(status);
  for (int i = 1; i < conditionCount && !candidates.empty(); ++i) {
    status = KeepMatching(page, command.conditions[i], trimProperty, &candidates);
    if (status != PageStatus::kOk) return FailedSearch(status);
  }

  const auto chosen = static_cast<std::size_t>(std::max(command.ordinal, 0));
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
