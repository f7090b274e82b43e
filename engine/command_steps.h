#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/find_element.h"
#include "engine/info_pane.h"
#include "engine/page.h"
#include "engine/parse_command.h"
#include "engine/step_result.h"
#include "engine/vocabulary.h"

// What the interactive and the queued executor share around the verbs' steps: the search of a
// command's element inside one page operation, and the line that makes the top document current.

// Acts on the element found at position for the parsed command, whose action names verb
// (nullptr: no verb of the executor's context); acted is the outcome of the verb's page action.
using ElementAction = std::function<StepResult(const Verb* verb, const ParsedCommand& command,
                                               int position, ActionStatus acted)>;

// Parses line, finds the verb of its action among those of context, searches its element (doing
// the verb's page action to it) and hands it to act, all in one page operation that ends on every
// path. Busy and not found end before act with their messages. A line whose conditions cannot be
// read, or whose verb refuses its action (RefusalOf), ends as kUnreadable with a message of its
// own, before the page is asked anything. An
// element that the page found by itself and whose texts fail the conditions ends as kNotDone with
// an error that tells whether the page acted on it (kMsgMismatchActed) or not (kMsgMismatch).
StepResult SearchAndAct(IPage& page, IInfoPane& infoPane, const std::string& line,
                        bool trimProperty, VerbContext context, const ElementAction& act);

// The line "frame top" (blanks around it aside) of context: makes the top document the one that
// searches look in, with doneMessage; nullopt for any other line.
std::optional<StepResult> FrameTopStep(IPage& page, const std::string& line, VerbContext context,
                                       std::string_view doneMessage);
