#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/find_element.h"
#include "engine/page.h"
#include "engine/panes.h"
#include "engine/parse_command.h"

// The pieces that the interactive and the queued executor share: the search of a command's
// element inside one page operation, and the click and select actions.

// How a command ended, as both executors tell it apart.
enum class StepOutcome {
  kBusy,        // the page was loading or did not answer in time
  kNotFound,    // no element, or not of the kind the action needs
  kDone,        // the action was done
  kNotDone,     // the element was found, but nothing was done: refused, "No motion", no value
  kUnreadable,  // the conditions cannot be read ("Bad condition: ..."): nothing was searched
};

// A command's outcome and the log line it leaves; an empty message leaves none.
struct StepResult {
  StepOutcome outcome;
  std::string message;
};

// Action words that both executors know.
inline constexpr std::string_view kClickWord = "click element";
inline constexpr std::string_view kSelectWord = "select ";
inline constexpr std::string_view kSetWord = "set ";

inline constexpr std::string_view kMsgBusy = "Explorer is busy";
inline constexpr std::string_view kMsgNotFound = "Element not found";
inline constexpr std::string_view kMsgNotASelector = "Not a Selector";
inline constexpr std::string_view kMsgNoMotion = "No motion";
inline constexpr std::string_view kMsgNoSuchOption = "No such option";
inline constexpr std::string_view kMsgUnanswered = "Action sent; the page did not answer in time";

// The page action of a command, done in the search's last call.
using PlanAction = std::function<PageAction(const ParsedCommand& command)>;
// Acts on the element found at position for the parsed command; acted is the outcome of its
// page action.
using ElementAction =
    std::function<StepResult(const ParsedCommand& command, int position, ActionStatus acted)>;

// Parses line, searches its element (doing plan's page action to it) and hands it to act, all in
// one page operation that ends on every path. Busy and not found end before act with their
// messages. A line whose conditions cannot be read ends as kUnreadable with a message of its own,
// before the page is asked anything.
StepResult SearchAndAct(IPage& page, IPanes& panes, const std::string& line, bool trimProperty,
                        const PlanAction& plan, const ElementAction& act);

// The page action of "click element", "select N" and "set ... = value" actions; none for any
// other.
PageAction PageActionOf(const std::string& action);

// The outcome of an action that the page answered with status: doneMessage on success, no line
// when the page refused it, wrongKindMessage (not found) when the element is of another kind;
// an action sent but not answered is done, with a message that says so.
StepResult ActionStep(ActionStatus status, std::string_view doneMessage,
                      std::string_view wrongKindMessage);

// The outcome of a property read that did not answer kOk after the element was found.
StepResult FailedReadStep(PageStatus status);

// The outcomes of a click and of choosing an option ("select %ld"; 0 without a number).
StepResult ClickStep(ActionStatus acted, std::string_view doneMessage);
StepResult SelectStep(ActionStatus acted, std::string_view doneMessage);
// The outcome of "set ... = value": "No dest value" without " =", else doneMessage as above.
StepResult SetStep(const std::string& action, ActionStatus acted, std::string_view doneMessage);

// The property whose name the action begins with, in the order of kPropertyFields, or nullptr.
const PropertyField* PropertyActionOf(const std::string& action);
// Reads the property of the element at position into result and the information pane,
// untrimmed; no log line.
StepResult ReadPropertyStep(IPage& page, IPanes& panes, int position, const PropertyField& field,
                            std::string& result);

// Ends an action that fits no verb.
StepResult NoMotionStep();
