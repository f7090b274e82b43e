/*
 * Plays the loaded page from a plain collection of elements, with counters and one scripted
 * failure for tests to steer. Beginning an operation fills m_list with element indices; reads and
 * actions turn a position in that list into an element through At, and EndOperation drops the
 * list. Calls that stand for a round trip pass through Answer, which numbers them and decides
 * whether this one fails.
 */
#include "engine/memory_page.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine/find_element.h"

// Properties are given by name; a name that FindPropertyField does not know is skipped without a
// sign, so a misspelt one leaves its text unset.
MemoryElement& CMemoryPage::Add(
    std::initializer_list<std::pair<std::string_view, std::string>> properties, ElementKind kind) {
  MemoryElement& element = elements.emplace_back();
  for (const auto& [name, text] : properties) {
    if (const PropertyField* field = FindPropertyField(name))
      element.properties.*field->member = text;
  }
  element.kind = kind;
  return element;
}

bool CMemoryPage::Busy() { return busy; }

// The count is compared before it is raised, so calls are numbered from 0: with failingCall 1 the
// second call fails and the third succeeds again. The count runs on across operations until a test
// resets it.
PageStatus CMemoryPage::Answer() {
  return calls++ == failingCall ? failingStatus : PageStatus::kOk;
}

// Two steps: position to list entry, then entry to element. With the list {1}, position 0 gives
// elements[1] and position 1 gives nullptr. The entry is checked too, because ElementAtPoint lists
// its index without testing it.
MemoryElement* CMemoryPage::At(int position) {
  if (!m_list || position < 0 || position >= static_cast<int>(m_list->size())) return nullptr;
  const int index = (*m_list)[position];
  if (index < 0 || index >= static_cast<int>(elements.size())) return nullptr;
  return &elements[index];
}

// On a failure *count and any list already held stay as they were.
PageStatus CMemoryPage::BeginOperation(int* count) {
  ++beginCalls;
  PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  if (noDocument) return PageStatus::kNoDocument;
  m_list.emplace(elements.size());
  // Three elements give {0, 1, 2}, so here a position equals the element's index. Elements added
  // later are not in the list.
  std::iota(m_list->begin(), m_list->end(), 0);
  *count = static_cast<int>(m_list->size());
  return PageStatus::kOk;
}

PageStatus CMemoryPage::ReadProperty(const std::string& name, const std::vector<int>& positions,
                                     std::vector<std::string>* texts) {
  // Counted and recorded before the answer is known, so failed reads show up in the counters too.
  ++readPropertyCalls;
  propertiesRead.push_back(name);
  PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  // An unknown name still gives one text per position, each of them empty.
  const PropertyField* field = FindPropertyField(name);
  texts->clear();
  for (int position : positions) {
    MemoryElement* element = At(position);
    // texts then holds only the elements before the bad position, so callers must look at the
    // status first.
    if (element == nullptr) return PageStatus::kGone;
    texts->push_back(field ? element->properties.*field->member : std::string());
  }
  return PageStatus::kOk;
}

PageStatus CMemoryPage::ReadRest(const std::string& name, int from,
                                 std::vector<std::string>* texts) {
  // With three elements and from 1 this reads positions 1 and 2. A from past the end leaves no
  // positions, yet still costs one call and gives no texts.
  std::vector<int> rest;
  for (int position = std::max(from, 0); m_list && position < static_cast<int>(m_list->size());
       ++position) {
    rest.push_back(position);
  }
  return ReadProperty(name, rest, texts);
}

PageStatus CMemoryPage::ReadAll(int position, ElementProperties* properties) {
  ++readAllCalls;
  PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  MemoryElement* element = At(position);
  if (element == nullptr) return PageStatus::kGone;
  *properties = element->properties;
  return PageStatus::kOk;
}

// Shared path of the actions: the element must exist, be of the needed kind and not refuse before
// action runs on it.
template <typename Action>
ActionStatus CMemoryPage::RunAction(int position, std::optional<ElementKind> needed,
                                    Action action) {
  ++actionCalls;
  const PageStatus status = Answer();
  // A busy answer goes on: the action takes effect on the element, but the caller learns only
  // kUnanswered, as when a reply comes too late.
  if (status != PageStatus::kOk && status != PageStatus::kBusy) return ActionStatus::kFailed;
  MemoryElement* element = At(position);
  ActionStatus outcome = ActionStatus::kDone;
  if (element == nullptr) {
    outcome = ActionStatus::kFailed;
  } else if (needed && element->kind != *needed) {
    outcome = ActionStatus::kWrongKind;
  } else if (element->refusesActions) {
    outcome = ActionStatus::kFailed;
  } else {
    outcome = action(*element);
  }
  return status == PageStatus::kBusy ? ActionStatus::kUnanswered : outcome;
}

ActionStatus CMemoryPage::Click(int position) {
  return RunAction(position, std::nullopt, [](MemoryElement& e) {
    ++e.clicks;
    return ActionStatus::kDone;
  });
}

ActionStatus CMemoryPage::SelectIndex(int position, long index) {
  return RunAction(position, ElementKind::kSelect, [index](MemoryElement& e) {
    // Options count from 0: with optionCount 3, index 2 is the last, and 3 or -1 leaves the choice
    // as it was.
    if (index < 0 || index >= e.optionCount) return ActionStatus::kNoOption;
    e.selectedIndex = index;
    return ActionStatus::kDone;
  });
}

ActionStatus CMemoryPage::SetValue(int position, const std::string& value) {
  return RunAction(position, ElementKind::kInput, [&value](MemoryElement& e) {
    e.value = value;
    return ActionStatus::kDone;
  });
}

PageStatus CMemoryPage::ElementAtPoint(int, int, bool* found) {
  PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  if (noDocument) return PageStatus::kNoDocument;
  *found = elementAtPoint.has_value();
  // The list holds at most this one element, so it is read at position 0 whatever its index.
  m_list.emplace();
  if (*found) m_list->push_back(*elementAtPoint);
  return PageStatus::kOk;
}

// Unlike ElementAtPoint this lists all elements, so *position is the index itself. With nothing at
// the point it stays -1 and the status is still kOk.
PageStatus CMemoryPage::BeginOperationAtPoint(int, int, int* count, int* position,
                                              ElementState* state) {
  *position = -1;
  const PageStatus status = BeginOperation(count);
  // The status is tested first because *count is set only on success.
  if (status != PageStatus::kOk || !elementAtPoint || *elementAtPoint < 0 ||
      *elementAtPoint >= *count)
    return status;
  *position = *elementAtPoint;
  const MemoryElement& element = elements[*position];
  *state = ElementState();
  if (element.kind == ElementKind::kSelect) {
    state->kind = ElementState::Kind::kSelect;
    // A list with no choice recorded reports option 0.
    state->selectedIndex = element.selectedIndex.value_or(0);
  } else if (element.kind == ElementKind::kInput) {
    state->kind = ElementState::Kind::kTextInput;
    state->value = element.value.value_or("");
  }
  return PageStatus::kOk;
}

PageStatus CMemoryPage::BeginOperationAtUserChange(const std::optional<ViewPoint>& press,
                                                   int* count, int* position,
                                                   ElementState* change) {
  *position = -1;
  *change = ElementState();
  // Beginning comes before a change is taken, so after a failed call the change is still there for
  // the next try.
  const PageStatus status = BeginOperation(count);
  if (status != PageStatus::kOk) return status;
  std::optional<UserChange> taken;
  // Queued changes go first, one per call. Typing is reported only when the queue is empty and a
  // press lands on another element or on none.
  if (!userChanges.empty()) {
    taken = userChanges.front();
    userChanges.pop_front();
  } else if (press && typing && elementAtPoint != typing->element) {
    taken = typing;
    // Cleared so that the same typing is not reported twice.
    typing.reset();
  }
  if (!taken) return status;
  *change = taken->change;
  // A change on an element outside the list is still handed over, with position -1.
  if (taken->element >= 0 && taken->element < *count) *position = taken->element;
  return status;
}

void CMemoryPage::EndOperation() {
  // Counts every call, even with no list held, so tests can check that an operation ended exactly
  // once.
  ++endCalls;
  m_list.reset();
}
