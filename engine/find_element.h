#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/info_pane.h"
#include "engine/page.h"
#include "engine/parse_command.h"

enum class SearchResult {
  kBusy,
  kNotFound,
  kFound,
  kMismatch,  // the page answered an element whose texts fail the conditions; acted is kDone
              // when the page did the action all the same, kFailed otherwise
};

struct SearchOutcome {
  SearchResult result;
  int position = -1;                         // the element's position in the operation's list
  ActionStatus acted = ActionStatus::kDone;  // the outcome of the action asked for
};

// Finds the element that command names: the (ordinal+1)-th element, in document order, that
// meets all its conditions (a negative ordinal counts as 0). The property texts are trimmed of
// blanks before the tests when trimProperty is true. A text that the page cut (kMaxPageTextBytes)
// meets a condition only where its start decides that the whole meets it (`have` a value found
// in the start, `!=` a value that does not begin with the start; `=` and `no` never): an element
// whose cut text leaves a condition open is passed over, never taken on the cut. On success the
// information pane shows the element's information text, and does then to the element in the same
// call as it reads it, while the element's texts of the conditions are still those that the search
// tested (not found otherwise). An action that was sent but not answered ends as found with
// kUnanswered, and the pane keeps its text. Begins a page operation and leaves it open: the caller
// ends it (CPageOperation), whatever the outcome.
SearchOutcome FindElement(IPage& page, IInfoPane& infoPane, const ParsedCommand& command,
                          bool trimProperty, const PageAction& then = {});

// FindElement's search and action in one call of the page (IPage::FindAndAct) when every value
// of command can travel as data (CanSearchAsData) and the page searches by itself; FindElement
// otherwise. The engine tests every condition again on the texts that the page answers
// with: an element whose texts fail them ends as kMismatch, never as found (the ordinal, which
// only the page can count, is the page's). The same outcomes as FindElement otherwise.
SearchOutcome SearchElement(IPage& page, IInfoPane& infoPane, const ParsedCommand& command,
                            bool trimProperty, const PageAction& then = {});

// Whether the conditions of command can travel to the page as data: every property name,
// operator and value is valid UTF-8.
bool CanSearchAsData(const ParsedCommand& command);

// Whether properties meet every condition of command (clamped to kMaxConditions) as the search
// tests them (trimmed of blanks when trimProperty is true); a name that names no property
// reads as the empty text. The page tested each condition on the whole text; a text that the page
// cut (kMaxPageTextBytes) fails a condition here only where its start shows that the whole fails
// it: `have` and `=` fail, `no` and `!=` hold, only by what the start holds.
bool MeetsConditions(const ParsedCommand& command, bool trimProperty,
                     const ElementProperties& properties);

// The named property of the element at position, untrimmed, with the page's answer: text is only
// set when that is kOk. A name that names no property reads as empty without asking the page.
PageStatus ReadElementProperty(IPage& page, int position, const std::string& name,
                               std::string* text);

// Whether the page may narrow a search's elements by condition with its own lookups: an "=" or
// "have" condition with a value, on id, className or title, whose value the page's text can
// hold exactly as the engine has it.
bool CanNarrowBy(const Condition& condition);

// The first condition of command (clamped to kMaxConditions) that CanNarrowBy accepts, or nullptr.
const Condition* NarrowingCondition(const ParsedCommand& command);

// Whether text meets the condition: "=" equal, "!=" different, "have" value occurs in text,
// "no" value does not occur; any other operator always holds.
bool TestCondition(const std::string& text, const std::string& op, const std::string& value);

// Whether op is one of the operator words "=", "!=", "have", "no".
bool IsOperator(const std::string& op);

// The lines "id[...]\r\n" to "value[...]\r\n", one a property, the texts put in as they are, each
// cut to what a pane shows (PaneText).
std::string FormatElementInfo(const ElementProperties& p);

// FormatElementInfo of an element found in frame, with the line "frame[1/0]\r\n" after the
// properties for a frame other than the top document.
std::string FormatFoundInfo(const ElementProperties& properties, const FramePath& frame);
