#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/page.h"
#include "engine/point_lookup.h"

// The rules of a line's conditions that the page's world follows too, when it ranks an element's
// forms in the call that takes the element (browser/bridge/proposal.js, held to these by
// browser/world_matcher_browser_test.cc).

// The properties of a form's conditions; the second may be left out. The names that a page's
// author gave an element come first, then what the page shows of it, which a game changes more
// often.
struct LineForm {
  const char* first;
  const char* second;
};
inline constexpr LineForm kLineForms[] = {
    {"id", nullptr},          {"title", nullptr},
    {"className", nullptr},   {"className", "innerText"},
    {"tagName", "innerText"},
};
// What joins the conditions of a line, and ends a value wherever it stands.
inline constexpr std::string_view kConditionJoiner = "AND ";
// Longer texts are tested with a piece of them: a line is there to read and to edit.
inline constexpr size_t kMaxLineValueBytes = 100;
// The properties whose texts the page shows: their figures are levels, counts and times, which
// change as the game goes on (the figures of an id or a class name tell elements apart).
inline constexpr const char* kShownTexts[] = {"title", "innerText", "outerText"};

// The searches of a proposal (the command line's and a script's) and of a recorded line (the
// queue's).
inline constexpr LineSearches kProposalSearches{true, true};
inline constexpr LineSearches kRecordSearches{false, false};

// Writes the command for an element that the inspector shows: the line least likely to break
// when the page changes among those that find that element now, in the command line's search
// (trimmed property texts) and in a script's (untrimmed) alike. Its action is
// "select N element" for a selection list (N its current choice), "set element = [value]" for a
// text input (its current value), and "click element" otherwise. Its conditions are the first of
// these forms that finds the element alone:
//   id = X;  title = X;  className = X;  className = X AND innerText = Y;
//   tagName = X AND innerText = Y;
// else the form that finds it with the fewest matches before it, with that rank as the ordinal
// ("click element2 that className = X"), the first such form on a tie. A text that a value
// cannot carry (one that holds "AND " or a line break, or a long one) is tested with "have" and
// its longest piece that a value can carry; a shown text (title, innerText, outerText) that holds
// figures (levels, counts, times) with "have" and its longest piece without them. An empty text
// leaves its condition out, and its form when it is the first condition; so does a property that
// the page changed while the user watched (ElementState::changes), and a class of hover words
// only: the class with others is tested with "have" and its longest run of other words. A form
// that the untrimmed search ranks otherwise (texts with blanks around them) tests with "have"
// instead of "=", which finds the same in both searches.
//
// The page ranks the element among the matches of each form (IPage::RankForms, in the call that
// takes the element; IPage::RankOf for a form that the page did not rank ahead), on the document
// as it is then, so that a line is written only for a form that the element meets there; a rank
// stands only when the element's own texts meet the form's conditions, and a form whose texts do
// not is passed over. nullopt when the page is busy or does
// not answer, when there is no element at the point or it is not the one inspected, and when no
// form resolves to it. An element in another frame than the one searched now
// (IPage::CurrentFrame) has the frame lines that lead there before its line, one a line, each
// ending in "\n": "frame top" when the frame searched now is not on the way, then
// "frameN that tagName = IFRAME" for each frame down, N the frame element's rank.
std::optional<std::string> ProposeCommandAt(IPage& page, IPointLookup& lookup, int x, int y,
                                            const ElementProperties& inspected);

// The frame lines that lead from the frame current to the frame that steps reach from the top
// document: none when the two are the same, "frameN that tagName = IFRAME" for each frame down
// (N the frame element's rank) when current is on the way, and otherwise "frame top" before
// those of every step.
std::vector<std::string> FrameLinesTo(const FramePath& current,
                                      const std::vector<FrameStep>& steps);

// The line for the element at position of the running operation's list, which
// IPointLookup::BeginOperationAtPoint took, with the frame lines before it (see ProposeCommandAt).
std::optional<std::string> ProposeCommandForPoint(IPage& page, const IPointLookup& lookup,
                                                  int position, const ElementProperties& properties,
                                                  const ElementState& state);

// The line alone, for the element at position of the running operation's list, with
// properties and state; nullopt when the page fails to answer or no form resolves to it.
std::optional<std::string> ProposeCommandFor(IPage& page, int position,
                                             const ElementProperties& properties,
                                             const ElementState& state);

// The line that records the user's action on the element at position of the running operation's
// list, for the queue to do it again: "click element" for kOther, "select N element" for kSelect
// (N its selectedIndex), "set element = [value]" for kTextInput. Its conditions are chosen as
// above, for the queue's untrimmed search alone; a text with blanks around it is tested with
// "have". nullopt when the page fails to answer, or when no line carries
// the action (a value holding " that ", say).
std::optional<std::string> RecordCommandFor(IPage& page, int position,
                                            const ElementProperties& properties,
                                            const ElementState& action);
