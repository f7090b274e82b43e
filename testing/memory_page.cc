/*
 * Plays a web page from elements held in memory, so that searches, reads and actions can be tested
 * without a browser. An operation first takes a list of element indexes, and later calls name an
 * element by its position in that list until EndOperation drops it. Calls that stand for a trip to
 * the page pass through Answer, which numbers them and can make a chosen one fail. Counters and
 * records kept along the way let a test see what was asked and done.
 */
#include "testing/memory_page.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine/find_element.h"

namespace {

// Whether the element's texts are still those that a search saw.
bool StillAsSeen(const ElementProperties& properties, const std::vector<SeenText>& seen) {
  // A seen name that has no property field counts as unchanged, and an empty list of seen texts
  // lets the action go ahead.
  return std::all_of(seen.begin(), seen.end(), [&](const SeenText& s) {
    const PropertyField* field = FindPropertyField(s.name);
    return field == nullptr || properties.*field->member == s.text;
  });
}

// kSetValue is narrower than kFillText: a text area or an editable element can be filled but is
// the wrong kind for kSetValue. Clicking, focusing and revealing suit every kind.
bool TakesAction(ElementKind kind, PageAction::Kind action) {
  switch (action) {
    case PageAction::Kind::kSelectIndex:
      return kind == ElementKind::kSelect;
    case PageAction::Kind::kSetValue:
      return kind == ElementKind::kInput;
    case PageAction::Kind::kFillText:
      return kind == ElementKind::kInput || kind == ElementKind::kTextArea ||
             kind == ElementKind::kEditable;
    case PageAction::Kind::kEnterFrame:
      return kind == ElementKind::kFrame;
    default:
      return true;
  }
}

// The first count characters of UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  // A character is a lead byte with the continuation bytes (10xxxxxx) after it, so a cut never
  // splits one. With count 1, "é1" gives the two bytes of "é"; a count beyond the text gives all
  // of it.
  std::size_t end = 0;
  for (; end < text.size() && count > 0; --count) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

}  // namespace

// A property name without a field is skipped silently, so a misspelt one leaves the element
// without that text.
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

// Does not pass through Answer, so asking whether the page is busy never shifts the number of the
// call that is to fail.
bool CMemoryPage::Busy() { return busy; }

// Calls are numbered from 0: with calls at 0 and failingCall at 2, the third call gets
// failingStatus and the fourth succeeds again. A method that stands for one trip must call this
// once, or the numbers that tests rely on shift.
PageStatus CMemoryPage::Answer() {
  return calls++ == failingCall ? failingStatus : PageStatus::kOk;
}

// -1 stands for no list, a position outside it, and an element that was removed from the end of
// elements after the list was taken.
int CMemoryPage::ElementIndexAt(int position) const {
  if (!m_list || position < 0 || position >= static_cast<int>(m_list->size())) return -1;
  const int index = (*m_list)[position];
  return index < static_cast<int>(elements.size()) ? index : -1;
}

MemoryElement* CMemoryPage::At(int position) {
  const int index = ElementIndexAt(position);
  return index < 0 ? nullptr : &elements[index];
}

// The list starts with every element, so position and index agree until KeepHolding drops some.
// The found position belongs to the list before and is cleared first. Without a document, count is
// not written.
PageStatus CMemoryPage::TakeList(int* count) {
  m_foundPosition.reset();
  if (noDocument) return PageStatus::kNoDocument;
  m_list.emplace(elements.size());
  std::iota(m_list->begin(), m_list->end(), 0);
  *count = static_cast<int>(m_list->size());
  return PageStatus::kOk;
}

// The caller must keep to within the list, since the element is used without a null check. An
// unknown name still gives one empty text for each position, so texts stay aligned with positions.
void CMemoryPage::ReadRange(const std::string& name, int from, int to,
                            std::vector<std::string>* texts) {
  const PropertyField* field = FindPropertyField(name);
  texts->clear();
  for (int position = std::max(from, 0); position < to; ++position) {
    texts->push_back(field ? At(position)->properties.*field->member : std::string());
  }
}

// The attempt is counted even when the answer is a failure; count is then left as it was.
PageStatus CMemoryPage::BeginOperation(int* count) {
  ++beginCalls;
  const PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  return TakeList(count);
}

// Begins and reads in a single trip: Answer is asked once, though both counters go up. On failure
// texts is empty and more is false.
PageStatus CMemoryPage::BeginOperationReading(const Condition* narrowing, bool trimProperty,
                                              const std::string& name, int limit,
                                              std::vector<std::string>* texts, bool* more) {
  ++beginCalls;
  ++readPropertyCalls;
  propertiesRead.push_back(name);
  texts->clear();
  *more = false;
  const PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  int count = 0;
  if (TakeList(&count) != PageStatus::kOk) return PageStatus::kNoDocument;
  if (narrowing != nullptr && narrows) {
    // Trimming appears only in the record; KeepHolding itself compares the untrimmed text.
    narrowedBy.push_back(narrowing->text + (trimProperty ? " trimmed" : ""));
    count = KeepHolding(*narrowing);
  }
  // A negative limit reads everything. With 5 elements and limit 3, positions 0 to 2 are read and
  // more is true; with limit 5, more is false.
  const int read = limit < 0 ? count : std::min(limit, count);
  *more = read < count;
  ReadRange(name, 0, read, texts);
  return PageStatus::kOk;
}

// A coarse filter: it keeps elements whose text contains the value anywhere, so "a" also keeps
// "bar", and the full conditions must still be checked. Order is kept but positions move: if index
// 1 of 0, 1, 2 is dropped, position 1 now means element 2. An unknown property drops nothing.
int CMemoryPage::KeepHolding(const Condition& narrowing) {
  const PropertyField* field = FindPropertyField(narrowing.property);
  if (field == nullptr) return static_cast<int>(m_list->size());
  std::erase_if(*m_list, [&](int index) {
    return (elements[index].properties.*field->member).find(narrowing.value) == std::string::npos;
  });
  return static_cast<int>(m_list->size());
}

PageStatus CMemoryPage::ReadProperty(const std::string& name, const std::vector<int>& positions,
                                     std::vector<std::string>* texts) {
  const PropertyField* field = FindPropertyField(name);
  // The element that FindAndAct just found is read without a trip: no counter moves and Answer is
  // not asked. This holds only when that one position is all that is asked for.
  if (m_foundPosition && positions == std::vector<int>{*m_foundPosition}) {
    texts->assign(1, field ? At(*m_foundPosition)->properties.*field->member : std::string());
    return PageStatus::kOk;
  }
  ++readPropertyCalls;
  propertiesRead.push_back(name);
  const PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  texts->clear();
  for (int position : positions) {
    MemoryElement* element = At(position);
    // Ends the whole read at the first missing element; texts then holds those read before it.
    if (element == nullptr) return PageStatus::kGone;
    texts->push_back(field ? element->properties.*field->member : std::string());
  }
  return PageStatus::kOk;
}

PageStatus CMemoryPage::ReadRest(const std::string& name, int from,
                                 std::vector<std::string>* texts) {
  std::vector<int> rest;
  // With a list of 5 and from 3 this asks for positions 3 and 4. Without a list it asks for none,
  // which still counts as a trip.
  for (int position = std::max(from, 0); m_list && position < static_cast<int>(m_list->size());
       ++position) {
    rest.push_back(position);
  }
  return ReadProperty(name, rest, texts);
}

// On failure properties keeps its old content, whereas ReadAllThenAct empties it before an action.
PageStatus CMemoryPage::ReadAll(int position, ElementProperties* properties) {
  ++readAllCalls;
  const PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  MemoryElement* element = At(position);
  if (element == nullptr) return PageStatus::kGone;
  *properties = element->properties;
  return PageStatus::kOk;
}

PageStatus CMemoryPage::ReadAllThenAct(int position, const PageAction& action,
                                       ElementProperties* properties, ActionStatus* outcome) {
  // Without an action this is a plain read: actionCalls stays put and outcome is not written.
  if (action.kind == PageAction::Kind::kNone) return ReadAll(position, properties);
  ++readAllCalls;
  ++actionCalls;
  *properties = ElementProperties();
  const PageStatus status = Answer();
  // kBusy goes on, because here it means a late answer to an action that still takes place.
  if (status != PageStatus::kOk && status != PageStatus::kBusy) return status;
  MemoryElement* element = At(position);
  if (element == nullptr) return PageStatus::kGone;
  // The texts are read before the action, as the page reads them: a value typed shows next time.
  const ElementProperties read = element->properties;
  // An element whose texts differ from those the search saw is left untouched and reported as
  // kChanged.
  const ActionStatus acted = StillAsSeen(element->properties, action.seen) ? Act(*element, action)
                                                                           : ActionStatus::kChanged;
  // A page whose answer comes too late has still done the action.
  if (status == PageStatus::kBusy) {
    *outcome = ActionStatus::kUnanswered;
    return status;
  }
  *properties = read;
  *outcome = acted;
  return PageStatus::kOk;
}

PageStatus CMemoryPage::FindAndAct(const ParsedCommand& command, bool trimProperty,
                                   const PageAction& action, FoundElement* found) {
  *found = FoundElement();
  // The call succeeds but says that no search was made; no counter moves and no call number is
  // used up.
  if (!searchesByItself) {
    found->result = FoundElement::Result::kNotSearched;
    return PageStatus::kOk;
  }
  ++findCalls;
  ++beginCalls;
  ++readAllCalls;
  if (action.kind != PageAction::Kind::kNone) ++actionCalls;
  const PageStatus status = Answer();
  // A page whose answer comes too late has still done what the call asked.
  const bool late = status == PageStatus::kBusy && action.kind != PageAction::Kind::kNone;
  // A busy page that was asked for no action has nothing to carry out, so its status is returned
  // at once.
  if (status != PageStatus::kOk && !late) return status;
  int count = 0;
  if (TakeList(&count) != PageStatus::kOk) return PageStatus::kNoDocument;
  const Condition* narrowing = NarrowingCondition(command);
  if (narrowing != nullptr && narrows) {
    narrowedBy.push_back(narrowing->text + (trimProperty ? " trimmed" : ""));
    KeepHolding(*narrowing);
  }
  // answersElement overrides the search with an element of the test's choice. If narrowing dropped
  // that element, std::find yields the list's size, At gives nullptr and nothing is reported
  // found.
  const int position =
      answersElement ? static_cast<int>(std::find(m_list->begin(), m_list->end(), *answersElement) -
                                        m_list->begin())
                     : Matching(command, trimProperty);
  MemoryElement* element = At(position);
  if (element != nullptr) {
    found->result = FoundElement::Result::kFound;
    found->position = position;
    found->properties = element->properties;
    if (action.kind != PageAction::Kind::kNone) {
      found->acted = Act(*element, action);
    } else {
      // Remembered only when no action ran, so that ReadProperty can answer for this element;
      // after an action the next read is a trip of its own.
      m_foundPosition = position;
    }
  }
  if (late) {
    // Replaces what Act returned, since the caller cannot have learned it; the position and texts
    // found stay filled in.
    found->acted = ActionStatus::kUnanswered;
    return status;
  }
  return PageStatus::kOk;
}

// Rank is counted over all elements, not over the narrowed list. If elements 0, 2 and 5 meet the
// conditions and position names element 2, rank is 1 and followed is true. An element that is gone
// or no longer meets them gives kOk with rank -1.
PageStatus CMemoryPage::RankOf(int position, const ParsedCommand& command, bool trimProperty,
                               int* rank, bool* followed) {
  *rank = -1;
  *followed = false;
  ++rankCalls;
  ++readPropertyCalls;
  const PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  const int index = ElementIndexAt(position);
  if (index < 0) return PageStatus::kOk;
  if (!MeetsConditions(command, trimProperty, elements[index].properties)) return PageStatus::kOk;
  const auto meets = [&](const MemoryElement& element) {
    return MeetsConditions(command, trimProperty, element.properties);
  };
  *rank = static_cast<int>(std::count_if(elements.begin(), elements.begin() + index, meets));
  *followed = std::any_of(elements.begin() + index + 1, elements.end(), meets);
  return PageStatus::kOk;
}

int CMemoryPage::Matching(const ParsedCommand& command, bool trimProperty) const {
  // The ordinal counts from 0 and a negative one means the first match. It goes down only on a
  // match, thanks to the order of the test: with ordinal 1 and matches at positions 0 and 3, the
  // first lowers left to 0 and the second returns 3.
  int left = std::max(command.ordinal, 0);
  for (std::size_t position = 0; position < m_list->size(); ++position) {
    if (MeetsConditions(command, trimProperty, elements[(*m_list)[position]].properties) &&
        left-- == 0) {
      return static_cast<int>(position);
    }
  }
  return -1;
}

ActionStatus CMemoryPage::Act(MemoryElement& element, const PageAction& action) {
  // The kind is checked before refusesActions, so an unsuitable action on a refusing element
  // reports kWrongKind.
  if (!TakesAction(element.kind, action.kind)) return ActionStatus::kWrongKind;
  if (element.refusesActions) return ActionStatus::kFailed;
  switch (action.kind) {
    case PageAction::Kind::kClick:
      ++element.clicks;
      break;
    case PageAction::Kind::kSelectIndex:
      return Choose(element, action.index);
    case PageAction::Kind::kSetValue:
    case PageAction::Kind::kFillText:
      return TypeInto(element, action.value);
    case PageAction::Kind::kFocus:
      return Focus(element);
    case PageAction::Kind::kEnterFrame:
      framePath.push_back(element.frameIndex);
      break;
    case PageAction::Kind::kReveal:
      ++element.reveals;
      lastElementBox = element.box;
      break;
    case PageAction::Kind::kNone:
      break;
  }
  return ActionStatus::kDone;
}

ActionStatus CMemoryPage::TypeInto(MemoryElement& element, const std::string& text) {
  if (element.disabled) return ActionStatus::kDisabled;
  if (element.readOnly) return ActionStatus::kReadOnly;
  // Empty text gets past this check, so a field that holds no text can still be cleared.
  if (!element.holdsAnyText && !text.empty()) return ActionStatus::kRefused;
  // Text cut by maxLength stays in the element although the result is kRefused: "abcd" with a
  // maximum of 3 leaves "abc". The property is updated as well, so later searches see what was
  // typed.
  element.value = element.maxLength ? FirstCharacters(text, *element.maxLength) : text;
  element.properties.value = *element.value;
  return *element.value == text ? ActionStatus::kDone : ActionStatus::kRefused;
}

ActionStatus CMemoryPage::Choose(MemoryElement& element, long index) {
  if (element.disabled) return ActionStatus::kDisabled;
  // Valid indexes run from 0 to optionCount - 1; a refused choice leaves selectedIndex as it was.
  if (index < 0 || index >= element.optionCount) return ActionStatus::kNoOption;
  if (element.disabledOptions.contains(index)) return ActionStatus::kOptionDisabled;
  element.selectedIndex = index;
  return ActionStatus::kDone;
}

ActionStatus CMemoryPage::Focus(MemoryElement& element) {
  if (element.disabled) return ActionStatus::kDisabled;
  if (!element.focusable) return ActionStatus::kNotFocusable;
  // Only counted: focusedElement, which BeginOperationAtChanges consults, is set apart from this.
  ++element.focuses;
  return ActionStatus::kDone;
}

// What a select, text input or other text field of the in-memory page is, with its choice or
// value, and what the page saw change of it.
ElementState CMemoryPage::StateOf(const MemoryElement& element) {
  // Kinds other than these keep the default state and carry only their changes. A select without a
  // choice reports index 0.
  ElementState state;
  state.changes = element.changes;
  if (element.kind == ElementKind::kSelect) {
    state.kind = ElementState::Kind::kSelect;
    state.selectedIndex = element.selectedIndex.value_or(0);
  } else if (element.kind == ElementKind::kInput) {
    state.kind = ElementState::Kind::kTextInput;
    state.value = element.value.value_or("");
  } else if (element.kind == ElementKind::kTextArea || element.kind == ElementKind::kEditable) {
    state.kind = ElementState::Kind::kFillField;
    state.value = element.value.value_or("");
  }
  return state;
}

PageStatus CMemoryPage::TakeAlone(std::optional<int> index, int* count, int* position) {
  ++beginCalls;
  *count = 0;
  *position = -1;
  const PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  if (noDocument) return PageStatus::kNoDocument;
  m_foundPosition.reset();
  m_list.emplace();
  // No element, or an index out of range, is no failure: the list is empty, position stays -1 and
  // the status is kOk.
  if (index && *index >= 0 && *index < static_cast<int>(elements.size())) {
    m_list->push_back(*index);
    *position = 0;
  }
  *count = static_cast<int>(m_list->size());
  return PageStatus::kOk;
}

PageStatus CMemoryPage::BeginOperationAtPoint(ViewPoint, int* count, int* position,
                                              ElementState* state, const LineSearches*) {
  *state = ElementState();
  const PageStatus status = TakeAlone(elementAtPoint, count, position);
  // Position 0 proves that elementAtPoint holds a valid index, so it can be dereferenced. The
  // point passed in plays no part.
  if (status == PageStatus::kOk && *position == 0) *state = StateOf(elements[*elementAtPoint]);
  return status;
}

PageStatus CMemoryPage::BeginOperationAtChanges(const std::optional<ViewPoint>& press,
                                                std::vector<Change>* changes, Pressed* pressed,
                                                PressTarget target, const LineSearches*) {
  changes->clear();
  if (pressed != nullptr) *pressed = Pressed();
  ++beginCalls;
  const PageStatus status = Answer();
  if (status != PageStatus::kOk) return status;
  if (noDocument) return PageStatus::kNoDocument;
  // Taken only after a good answer, so a failed call leaves the changes for the next one.
  std::vector<UserChange> taken(userChanges.begin(), userChanges.end());
  userChanges.clear();
  const std::optional<int> pressedElement =
      target == PressTarget::kFocused ? focusedElement : elementAtPoint;
  // Typing still under way becomes a change once a press leaves its field. A press on that same
  // field leaves it pending, while a press aimed at the focused element always completes it.
  if (press && typing && (target == PressTarget::kFocused || elementAtPoint != typing->element)) {
    taken.push_back(*typing);
    typing.reset();
  }
  m_foundPosition.reset();
  m_list.emplace();
  // Appends without looking for duplicates: two changes of element 4 get positions 0 and 1, both
  // naming that element.
  const auto place = [this](int index) {
    if (index < 0 || index >= static_cast<int>(elements.size())) return -1;
    m_list->push_back(index);
    return static_cast<int>(m_list->size()) - 1;
  };
  for (const UserChange& change : taken) {
    // A change with a notRecorded text takes no place in the list; it is passed on with position
    // -1 and no frames.
    const int position = change.notRecorded.empty() ? place(change.element) : -1;
    changes->push_back(
        {position, change.change, change.notRecorded,
         position >= 0 ? elements[change.element].frames : std::vector<FrameStep>{}});
  }
  if (pressed != nullptr && pressedElement) {
    // Placed after the changes, so with two changes listed the pressed element gets position 2.
    pressed->position = place(*pressedElement);
    if (pressed->position >= 0) {
      pressed->state = StateOf(elements[*pressedElement]);
      pressed->frames = elements[*pressedElement].frames;
    }
  }
  return PageStatus::kOk;
}

void CMemoryPage::ForgetUserChanges() {
  // The status is ignored: the call takes its number, but the changes are forgotten even when it
  // is the failing one.
  Answer();
  userChanges.clear();
  typing.reset();
}

// Positions handed out earlier name nothing after this. Ending uses no call number, so it does not
// move the failing call.
void CMemoryPage::EndOperation() {
  ++endCalls;
  m_list.reset();
  m_foundPosition.reset();
}
