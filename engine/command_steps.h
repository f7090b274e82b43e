#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/page.h"
#include "engine/panes.h"
#include "engine/parse_command.h"

// The pieces that the interactive and the queued executor share: the search of a command's
// element inside one page operation, and the click and select actions.

// How a command ended, as both executors tell it apart.
enum class StepOutcome {
  kBusy,      // the page was loading or did not answer in time
  kNotFound,  // no element, or not of the kind the action needs
  kDone,      // the action was handled, whatever its outcome
};

// A command's outcome and the log line it leaves; an empty message leaves none.
struct StepResult {
  StepOutcome outcome;
  std::string_view message;
};

// Action words that both executors know.
inline constexpr std::string_view kClickWord = "click element";
inline constexpr std::string_view kSelectWord = "select ";
inline constexpr std::string_view kSetWord = "set ";

inline constexpr std::string_view kMsgBusy = "Explorer is busy";
inline constexpr std::string_view kMsgNotFound = "Element not found";
inline constexpr std::string_view kMsgNotASelector = "Not a Selector";
inline constexpr std::string_view kMsgNoMotion = "No motion";

// The page action of a command, done in the search's last call.
using PlanAction = std::function<PageAction(const ParsedCommand& command)>;
// Acts on the element found at position for the parsed command; acted is the outcome of its
// page action.
using ElementAction =
    std::function<StepResult(const ParsedCommand& command, int position, ActionStatus acted)>;

// Parses line, searches its element (doing plan's page action to it) and hands it to act, all in
// one page operation that ends on every path. Busy and not found end before act with their
// messages.
StepResult SearchAndAct(IPage& page, IPanes& panes, const std::string& line, bool trimProperty,
                        const PlanAction& plan, const ElementAction& act);

// The page action of "click element", "select N" and "set ... = VALUE" actions; none for any
// other, and for a "set " action without " =".
PageAction ElementPageAction(const std::string& action);

// The outcome of an action that the page answered with status: doneMessage on success, no line
// when the page refused it, wrongKindMessage (not found) when the element is of another kind.
StepResult ActionStep(ActionStatus status, std::string_view doneMessage,
                      std::string_view wrongKindMessage);

// The outcome of a property read that did not answer kOk after the element was found.
StepResult FailedReadStep(PageStatus status);

// The outcomes of a click and of choosing an option ("select %ld"; 0 without a number).
StepResult ClickStep(ActionStatus acted, std::string_view doneMessage);
StepResult SelectStep(ActionStatus acted, std::string_view doneMessage);
// The outcome of setting the value of a "set " action.
StepResult SetStep(const std::string& action, ActionStatus acted, std::string_view doneMessage);
