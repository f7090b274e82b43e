#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/find_element.h"
#include "engine/info_pane.h"
#include "engine/page.h"
#include "engine/parse_command.h"
#include "engine/view_control.h"
#include "engine/vocabulary.h"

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

inline constexpr std::string_view kMsgBusy = "Explorer is busy";
inline constexpr std::string_view kMsgNotFound = "Element not found";
inline constexpr std::string_view kMsgNotASelector = "Not a Selector";
inline constexpr std::string_view kMsgNotAnInput = "Not a Input elment";
inline constexpr std::string_view kMsgNotATextField = "Not a text field";
inline constexpr std::string_view kMsgReadOnly = "Field is read-only";
inline constexpr std::string_view kMsgDisabled = "Field is disabled";
inline constexpr std::string_view kMsgRefused = "Value refused by the field";
inline constexpr std::string_view kMsgOptionDisabled = "Option is disabled";
inline constexpr std::string_view kMsgNotFocusable = "Element cannot take the focus";
inline constexpr std::string_view kMsgNoDestValue = "No dest value";
inline constexpr std::string_view kMsgNoMotion = "No motion";
inline constexpr std::string_view kMsgNotAFrame = "Not a frame or iframe element";
inline constexpr std::string_view kMsgNoSuchOption = "No such option";
inline constexpr std::string_view kMsgUnanswered = "Action sent; the page did not answer in time";
inline constexpr std::string_view kMsgMismatch =
    "Error: the page found an element that fails the conditions; nothing was done";
inline constexpr std::string_view kMsgMismatchActed =
    "Error: the page found an element that fails the conditions and acted on it";

// Acts on the element found at position for the parsed command, whose action names verb
// (nullptr: no verb of the executor's context); acted is the outcome of the verb's page action.
using ElementAction = std::function<StepResult(const Verb* verb, const ParsedCommand& command,
                                               int position, ActionStatus acted)>;

// Parses line, finds the verb of its action among those of context, searches its element (doing
// the verb's page action to it) and hands it to act, all in one page operation that ends on every
// path. Busy and not found end before act with their messages. A line whose conditions cannot be
// read ends as kUnreadable with a message of its own, before the page is asked anything. An
// element that the page found by itself and whose texts fail the conditions ends as kNotDone with
// an error that tells whether the page acted on it (kMsgMismatchActed) or not (kMsgMismatch).
StepResult SearchAndAct(IPage& page, IInfoPane& infoPane, const std::string& line,
                        bool trimProperty, VerbContext context, const ElementAction& act);

// The outcome of verb's page action (a click, a choice, a value set or filled in) on the element
// found, whose page answered acted: doneMessage on success, no line when the page refused it,
// "Not a Selector" / "Not a Input elment" / "Not a text field" (not found) for an element of
// another kind, the field's own refusal (read-only, disabled, a value it would not hold, a
// disabled option) as not done, "No dest value" for a set or fill without " =", a message that
// says so for an action sent but not answered; "No motion" for a verb without a page action.
// A press is PressKeyStep's.
StepResult PageActionStep(const Verb& verb, const std::string& action, ActionStatus acted,
                          std::string_view doneMessage);

// The outcome of "press KEY element": an unknown key names the keys and focuses nothing; once the
// page has focused the element (acted), keys presses the key, and doneMessage is logged. Without
// keys nothing can be pressed.
StepResult PressKeyStep(const Verb& verb, const std::string& action, ActionStatus acted,
                        IViewKeys* keys, std::string_view doneMessage);

// The outcome of a property read that did not answer kOk after the element was found.
StepResult FailedReadStep(PageStatus status);

// Reads the property of the element at position into result and the information pane,
// untrimmed; no log line.
StepResult ReadPropertyStep(IPage& page, IInfoPane& infoPane, int position,
                            const PropertyField& field, std::string& result);

// The line "frame top" (blanks around it aside) of context: makes the top document the one that
// searches look in, with doneMessage; nullopt for any other line.
std::optional<StepResult> FrameTopStep(IPage& page, const std::string& line, VerbContext context,
                                       std::string_view doneMessage);

// Ends an action that fits no verb.
StepResult NoMotionStep();
