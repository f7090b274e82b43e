#pragma once

#include <optional>
#include <string>

#include "engine/page.h"
#include "engine/point_lookup.h"

// Writes the command for an element that the inspector shows: a line that the command line's own
// search (trimmed property texts) resolves to that element and no other. Its action is
// "select N element" for a selection list (N its current choice), "set element = [value]" for a
// text input (its current value), and "click element" otherwise. Its conditions are the first of
// these that the search resolves to the element:
//   id = X;  className = X;  className = X AND innerText = Y;  title = X;
//   tagName = X AND innerText = Y;
// then the same again with the element's rank among their matches as the ordinal
// ("click element2 that className = X"). A text that a value cannot carry (one that holds "AND "
// or a line break, or a long one) is tested with "have" and its longest piece that a value can
// carry; an empty text leaves its condition out, and its form when it is the first condition.
//
// The page ranks the element among the matches of each form (IPage::RankOf: one call per form,
// narrowed by the page's lookups, testing the elements up to the element itself), on the
// document as it is then, so that a line is written only for a form that the element meets
// there. nullopt when the page is busy or does not answer, when there is no element at the point
// or it is not the one inspected, and when no form resolves to it. An element in another frame
// than the one searched now (IPage::CurrentFrame) has the frame lines that lead there before its
// line, one a line, each ending in "\n": "frame top" when the frame searched now is not on the way,
// then "frameN that tagName = IFRAME" for each frame down, N the frame element's rank.
std::optional<std::string> ProposeCommandAt(IPage& page, IPointLookup& lookup, int x, int y,
                                            const ElementProperties& inspected);

// The line alone, for the element at position of the running operation's list, with
// properties and state; nullopt when the page fails to answer or no form resolves to it.
std::optional<std::string> ProposeCommandFor(IPage& page, int position,
                                             const ElementProperties& properties,
                                             const ElementState& state);

// The line that records the user's action on the element at position of the running operation's
// list, for the queue to do it again: "click element" for kOther, "select N element" for kSelect
// (N its selectedIndex), "set element = [value]" for kTextInput. Its conditions are the first
// form, as above, that the queue's untrimmed search resolves to the element; a text with blanks
// around it is tested with "have". nullopt when the page fails to answer, or when no line carries
// the action (a value holding " that ", say).
std::optional<std::string> RecordCommandFor(IPage& page, int position,
                                            const ElementProperties& properties,
                                            const ElementState& action);
