#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parse_command.h"
#include "engine/vocabulary.h"

// The most bytes of UTF-8 that the page gives of one property text: a longer text is cut at a
// character's start, so that a cut text holds more than kMaxPageTextBytes - 4 bytes.
inline constexpr std::size_t kMaxPageTextBytes = 1024 * 1024;

// How a call on the page ended.
enum class PageStatus {
  kOk,
  kBusy,        // the view is loading, or the page did not answer in time
  kNoDocument,  // the view holds no HTML document
  kGone,        // the element list of the operation is gone (the page navigated away)
};

// How an action on an element ended.
enum class ActionStatus {
  kDone,
  kFailed,          // the page refused it
  kWrongKind,       // the element is not a drop-down list / not an input field
  kNoOption,        // the drop-down list has no option of that number; it is left as it was
  kReadOnly,        // the field is read-only: typing changes nothing
  kDisabled,        // the field (or list) is disabled
  kRefused,         // the field holds another value than the one typed (cut to its length, or a
                    // text that a number or date field cannot hold)
  kOptionDisabled,  // the option of that number is disabled; the list is left as it was
  kNotFocusable,    // the element cannot take the focus
  kChanged,         // the element's texts are no longer those the search saw; nothing was done
  kUnanswered,  // the action was sent but the page did not answer in time: it may have been done
};

// The part of an element's box that lies inside the view, in view coordinates; empty when no
// part of it is shown there.
struct ElementBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// What the page saw of an element while the user watched: the properties (of the properties) that
// changed in the last few seconds, and the words of its class that came with the pointer (hover
// states). A command that is to work again leaves those out.
struct ElementChanges {
  std::vector<std::string> changedProperties;
  std::vector<std::string> hoverClasses;
};

// What a command for an element starts from beyond its properties: whether a "select ", a
// "set " or a "fill " action fits it, and its current choice or text; for a recorded key, the key
// pressed on it; and what of it the page changed.
struct ElementState {
  // kFillField: a text area or an editable element, whose text "fill" sets (and "set" does not).
  enum class Kind { kOther, kSelect, kTextInput, kFillField, kKeyPressed };
  Kind kind = Kind::kOther;
  long selectedIndex = 0;  // of kSelect; -1 when nothing is chosen
  std::string value;       // of kTextInput and kFillField; the key's name for kKeyPressed
  ElementChanges changes;
};

// The searches that a line written for an element must find it in (engine/propose_command.h):
// the command line's, which trims the texts it tests of blanks, or the queue's, which does not;
// with alsoUntrimmed, the queue's as well.
struct LineSearches {
  bool trimmed = false;
  bool alsoUntrimmed = false;
};

// How many of the search's candidates that follow an element IPage::RankOf needs to look at for
// another that meets the conditions (a page may look further).
inline constexpr int kFollowersLookedAt = 1000;

// A frame of the page: its index in window.frames of its parent's window, for each frame from
// the top document's down; empty for the top document itself.
using FramePath = std::vector<int>;

// The frame's indices joined by "/" ("1/0"), or "top".
std::string FrameText(const FramePath& frame);

// A point of the view, in view coordinates.
struct ViewPoint {
  int x = 0, y = 0;
};

// What a search done by the page itself found (IPage::FindAndAct).
struct FoundElement {
  enum class Result {
    kNotFound,
    kFound,
    kNotSearched,  // the page does not search by itself: the engine searches through reads
  };
  Result result = Result::kNotFound;
  int position = -1;             // in the operation's list
  ElementProperties properties;  // the element's texts, read before the action
  ActionStatus acted = ActionStatus::kDone;
};

// The loaded page as a search and its action see it. One operation (a search and its action, or
// one inspection) works on one element list, taken by BeginOperation or BeginOperationReading
// here, or by the other page seams' BeginOperationAt... members; elements are addressed by their
// position in that list until EndOperation drops it.
class IPage {
 public:
  virtual ~IPage() = default;

  // True while the view is loading.
  virtual bool Busy() = 0;

  // Takes the document's elements in document order (the head's included) as the operation's list;
  // the elements of an element's open shadow root come right after it, in the same order.
  virtual PageStatus BeginOperation(int* count) = 0;

  // BeginOperation, then ReadProperty of name for the list's first limit elements (for all of them
  // when limit is negative), in one call: texts receives one text per element read, and more tells
  // whether the list goes on after them. The page may take the rest of its list only when ReadRest
  // asks for it. With narrowing (a condition that CanNarrowBy accepts), the page may take as the
  // operation's list only the elements, in document order, that can pass narrowing (tested on
  // texts trimmed of blanks when trimProperty is true): it may leave out only elements that fail
  // it, and a page that cannot tell them takes all.
  virtual PageStatus BeginOperationReading(const Condition* narrowing, bool trimProperty,
                                           const std::string& name, int limit,
                                           std::vector<std::string>* texts, bool* more) = 0;

  // ReadProperty of name for the elements of the list after its first `from`, to its end, in one
  // call: texts receives one text per element.
  virtual PageStatus ReadRest(const std::string& name, int from,
                              std::vector<std::string>* texts) = 0;

  // Reads one property (one of the property names) of the listed elements, in one call.
  // texts receives one text per position; a property an element lacks, or that is not a string,
  // reads as the empty text.
  virtual PageStatus ReadProperty(const std::string& name, const std::vector<int>& positions,
                                  std::vector<std::string>* texts) = 0;

  // Reads all the properties of one element. A page that read them in the call that began the
  // operation answers without another.
  virtual PageStatus ReadAll(int position, ElementProperties* properties) = 0;

  // The one way to act on an element: reads all the properties of the element at position and,
  // in the same call, when its texts are still those that action saw, does action on it.
  // *outcome receives the action's status (kDone for kNone, kChanged for texts that changed,
  // kFailed for a position outside the list). Once the call that carries the action has been made,
  // *outcome is set whatever the status (kUnanswered when no answer came in time).
  virtual PageStatus ReadAllThenAct(int position, const PageAction& action,
                                    ElementProperties* properties, ActionStatus* outcome) = 0;

  // The search of command (its conditions clamped to kMaxConditions, a negative ordinal as 0) and
  // its action, in one call: takes as the operation's list the document's elements, or those that
  // the first condition that CanNarrowBy accepts lets the page's own lookups offer; tests every
  // condition on each element in document order by FindElement's rules (texts trimmed of blanks
  // when trimProperty is true, cut as every read cuts them); reads the properties of the
  // (ordinal+1)-th element that meets them all and does action on it. found->acted is set as
  // ReadAllThenAct sets *outcome (kUnanswered when the call that carries the action was not
  // answered in time). Every value of command must be valid UTF-8. A page that does not search by
  // itself answers kOk with kNotSearched, having taken no list.
  virtual PageStatus FindAndAct(const ParsedCommand& command, bool trimProperty,
                                const PageAction& action, FoundElement* found) = 0;

  // The rank of the element at position of the operation's list among the document's elements,
  // in document order, that meet every condition of command as FindAndAct tests them: 0 for the
  // first; -1 when the element does not meet them or is no longer in the document. *followed
  // tells whether an element after it meets them too (the search then finds it alone only by its
  // place); the page may stop looking after kFollowersLookedAt candidates past it, and then
  // answers false: a rank of 0 finds the element whatever follows it, and "alone" only makes a
  // line steadier. One call, narrowed as FindAndAct narrows; values as FindAndAct's.
  virtual PageStatus RankOf(int position, const ParsedCommand& command, bool trimProperty,
                            int* rank, bool* followed) = 0;

  // Ranks, in one call, the element at position among the matches of each form of a line for it
  // (the forms that engine/propose_command.cc builds from its texts and changes for
  // searches), so that RankOf of those forms in the searches that ask for them makes no other
  // call. Makes no call when the call that took the list ranked them already (see
  // IPointLookup::BeginOperationAtPoint), and a page that cannot rank ahead does nothing; either
  // way RankOf answers every search.
  virtual PageStatus RankForms(int position, const ElementChanges& changes,
                               LineSearches searches) = 0;

  // Drops the operation's element list.
  virtual void EndOperation() = 0;

  // The frame whose document every search and read looks in: the top document's at first. An
  // action kEnterFrame done on a frame element adds that frame's index to it; a load of the top
  // document makes it the top again.
  virtual FramePath CurrentFrame() const = 0;
  // Makes the top document the one that searches look in; no call.
  virtual void ChooseTopFrame() = 0;
};
