#pragma once

#include <climits>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/page.h"
#include "engine/point_lookup.h"
#include "engine/user_changes.h"
#include "engine/view_control.h"

// What an element of the in-memory page is, as far as actions care: kInput is a text input
// ("set" and "fill" type into it), kTextArea and kEditable take "fill" only, kFrame is a frame or
// iframe element.
enum class ElementKind { kOther, kSelect, kInput, kTextArea, kEditable, kFrame };

// One element of the in-memory page and what was done to it.
struct MemoryElement {
  ElementProperties properties;
  ElementKind kind = ElementKind::kOther;
  bool refusesActions = false;  // click, select and set answer kFailed
  long optionCount = LONG_MAX;  // of a drop-down list: its options are 0 to optionCount - 1
  ElementChanges changes;       // what the page saw change, as the point and the changes tell
  std::set<long> disabledOptions;
  // Of a field, as typing finds it: read-only, disabled (a disabled list too), its maxlength in
  // characters, and whether it holds any text (a number or a date field holds none of a text it
  // cannot read, and keeps its value).
  bool readOnly = false;
  bool disabled = false;
  std::optional<std::size_t> maxLength;
  bool holdsAnyText = true;
  bool focusable = true;
  int frameIndex = 0;             // of a frame element: its index in its window's frames
  std::vector<FrameStep> frames;  // from the top document down to the frame that holds it

  // Where it shows in the view once it is revealed (scrolled into view): its visible part.
  ElementBox box = {0, 0, 20, 10};

  int clicks = 0;
  int focuses = 0;
  int reveals = 0;
  std::optional<long> selectedIndex;
  std::optional<std::string> value;
};

// The page for tests: a list of elements with their properties and kind, which records what was
// done to them and counts the round trips. Positions address the list taken by the running
// operation; without one, reads answer kGone. Each member is one round trip, as on the real page:
// BeginOperationReading counts as a beginning and a property read, ReadAllThenAct as a read of all
// properties and, with an action, an action.
class CMemoryPage : public IPage, public IPointLookup, public IUserChanges, public IViewInput {
 public:
  // Appends an element with the named properties set (names of no property are ignored).
  // The reference stays valid until the next Add.
  MemoryElement& Add(std::initializer_list<std::pair<std::string_view, std::string>> properties,
                     ElementKind kind = ElementKind::kOther);

  bool Busy() override;
  PageStatus BeginOperation(int* count) override;
  // Narrowed as loosely as a page may narrow: the list keeps the elements whose property of
  // narrowing holds its value anywhere.
  PageStatus BeginOperationReading(const Condition* narrowing, bool trimProperty,
                                   const std::string& name, int limit,
                                   std::vector<std::string>* texts, bool* more) override;
  PageStatus ReadProperty(const std::string& name, const std::vector<int>& positions,
                          std::vector<std::string>* texts) override;
  // A ReadProperty call of the positions from `from` on.
  PageStatus ReadRest(const std::string& name, int from, std::vector<std::string>* texts) override;
  PageStatus ReadAll(int position, ElementProperties* properties) override;
  PageStatus ReadAllThenAct(int position, const PageAction& action, ElementProperties* properties,
                            ActionStatus* outcome) override;
  // The element at the point is elementAtPoint; kSelect elements are selection lists, kInput
  // ones text inputs.
  // One round trip (a beginning, a read of all the properties and, with an action, an action)
  // that searches by FindElement's rules (MeetsConditions) over the list as BeginOperationReading
  // narrows it; kNotSearched without a call when searchesByItself is false. With answersElement,
  // it answers that element (when the list holds it) whatever the conditions, as a page whose
  // matcher errs would. Without an action, a ReadProperty of the element found alone makes no
  // round trip, as on the real page.
  PageStatus FindAndAct(const ParsedCommand& command, bool trimProperty, const PageAction& action,
                        FoundElement* found) override;
  // One round trip (a property read): the matches by MeetsConditions among the elements before
  // the one at position, and whether one after it matches.
  PageStatus RankOf(int position, const ParsedCommand& command, bool trimProperty, int* rank,
                    bool* followed) override;
  // Ranks nothing ahead, and makes no call: each RankOf is a round trip of its own.
  PageStatus RankForms(int, const ElementChanges&, LineSearches) override {
    return PageStatus::kOk;
  }
  // The forms are not ranked ahead (see RankForms).
  PageStatus BeginOperationAtPoint(ViewPoint point, int* count, int* position, ElementState* state,
                                   const LineSearches* forms) override;
  ElementBox LastElementBox() override { return lastElementBox; }
  std::vector<FrameStep> PointFrames() const override { return pointFrames; }
  // Takes all of userChanges; with a press, then typing, unless elementAtPoint is its element
  // (for the kFocused target, whatever it is); with pressed, then elementAtPoint (focusedElement
  // for kFocused).
  PageStatus BeginOperationAtChanges(const std::optional<ViewPoint>& press,
                                     std::vector<Change>* changes, Pressed* pressed,
                                     PressTarget target, const LineSearches* forms) override;
  // Each change and the pressed element come with their element's frames.
  int TopDocumentLoads() const override { return topDocumentLoads; }
  // One round trip, which drops userChanges and typing.
  void ForgetUserChanges() override;
  // Tests put the user's changes into userChanges themselves: nobody is told of them.
  void SetUserChangeListener(std::function<void()>) override {}
  void EndOperation() override;
  // The frames chosen are only noted: every frame's document is the one list of elements.
  FramePath CurrentFrame() const override { return framePath; }
  void ChooseTopFrame() override { framePath.clear(); }

  // The view's input: each key pressed and each point the pointer moved to is noted, in order;
  // an element shows where the last one revealed shows (lastElementBox).
  bool PressKey(std::string_view key) override {
    keysPressed.emplace_back(key);
    return true;
  }
  ElementBox ShownBox() override { return lastElementBox; }
  bool MovePointer(ViewPoint point) override {
    pointerMoves.push_back(point);
    return true;
  }

  // The index in elements of the element at position of the running operation's list, or -1.
  int ElementIndexAt(int position) const;

  std::vector<MemoryElement> elements;
  bool busy = false;
  bool narrows = true;  // false: a search's list holds every element, as on a page that cannot
                        // narrow
  bool noDocument = false;
  bool searchesByItself = true;          // false: FindAndAct leaves the search to the engine
  std::optional<int> answersElement;     // the element that FindAndAct answers, right or wrong
  std::optional<int> elementAtPoint;     // the element that BeginOperationAtPoint finds
  std::optional<int> focusedElement;     // the element that has the focus (none: the body)
  ElementBox lastElementBox;             // what LastElementBox answers
  FramePath framePath;                   // what CurrentFrame answers
  std::vector<FrameStep> pointFrames;    // what PointFrames answers
  int topDocumentLoads = 0;              // what TopDocumentLoads answers
  std::vector<std::string> keysPressed;  // by the view's input
  std::vector<ViewPoint> pointerMoves;   // by the view's input

  // A change that the user made: the element's index (one past the list: no longer in the
  // document) and the choice or value.
  // notRecorded: what the user did that no line carries (its element and change are not read).
  struct UserChange {
    int element;
    ElementState change;
    std::string notRecorded = {};
  };
  std::deque<UserChange> userChanges;
  std::optional<UserChange> typing;  // a focused text input's value that it has not reported

  // The round trip with this number (0 for the first) answers failingStatus instead. A call that
  // carries an action does nothing then, or, for kBusy, does it but answers kUnanswered, as a page
  // does whose answer comes too late.
  int failingCall = -1;
  PageStatus failingStatus = PageStatus::kBusy;

  // Round trips (every call but Busy and EndOperation), and per kind.
  int calls = 0;
  int beginCalls = 0;
  int readPropertyCalls = 0;
  int readAllCalls = 0;
  int actionCalls = 0;
  int findCalls = 0;  // FindAndAct calls that searched
  int rankCalls = 0;
  int endCalls = 0;
  std::vector<std::string> propertiesRead;  // the name of every ReadProperty call
  // The condition of every search that the page narrowed, with " trimmed" when it was asked to
  // trim.
  std::vector<std::string> narrowedBy;

 private:
  // Counts a round trip; kOk, or the failing status when it is this one.
  PageStatus Answer();
  // Takes all elements as the operation's list.
  PageStatus TakeList(int* count);
  // Takes the element at index alone as the operation's list (an empty list for none or an index
  // outside elements): one round trip, a beginning.
  PageStatus TakeAlone(std::optional<int> index, int* count, int* position);
  // Keeps in the operation's list the elements whose property of narrowing holds its value;
  // their count.
  int KeepHolding(const Condition& narrowing);
  // The position in the operation's list of the (ordinal+1)-th element that meets every condition
  // of command, or -1.
  int Matching(const ParsedCommand& command, bool trimProperty) const;
  // The texts of name for the list's positions from `from` to `to` (exclusive).
  void ReadRange(const std::string& name, int from, int to, std::vector<std::string>* texts);
  // The element at position of the running operation's list, or nullptr.
  MemoryElement* At(int position);
  // Does action on element, whose texts are those that action saw.
  ActionStatus Act(MemoryElement& element, const PageAction& action);
  // Types text into the field element as a user would: refused when read-only or disabled, cut
  // to its maxlength.
  static ActionStatus TypeInto(MemoryElement& element, const std::string& text);
  static ActionStatus Choose(MemoryElement& element, long index);
  static ActionStatus Focus(MemoryElement& element);
  static ElementState StateOf(const MemoryElement& element);

  std::optional<std::vector<int>> m_list;
  std::optional<int> m_foundPosition;  // of the element that FindAndAct read without acting
};
