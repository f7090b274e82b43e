#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/execute_command.h"
#include "engine/level_rows.h"
#include "engine/page.h"
#include "engine/step_result.h"
#include "engine/vocabulary.h"

// What each verb does to the element that its line finds, one step a verb for both executors:
// the action that the page does in the search's own call, what the verb refuses before anything
// is searched, and the outcome once the element is found.

// What a step works with.
struct StepCall {
  CommandContext& ctx;
  VerbContext context;        // kCommandLine or kQueue: which of the verb's messages it logs
  const std::string& action;  // the line's action, the text before " that "
  int position;               // of the element found, in the running operation's list
  ActionStatus acted;         // the outcome of the verb's page action
  ILevelRows* levels =
      nullptr;  // the task rows that "update level" writes; none on the command line
  std::string* read = nullptr;  // takes the text of a property read
  // Hears each property read, with the property's name.
  const std::function<void(std::string_view property, const std::string& text)>* onRead = nullptr;
};

// The action that the page does to the element found for verb's line, in the call that reads it;
// none for a verb without one, or for no verb.
PageAction PageActionOf(const Verb* verb, const std::string& action);

// Why verb's action cannot be done whatever the page holds ("Unknown key: ..."), or the empty
// text. A refused line asks the page nothing.
std::string RefusalOf(const Verb* verb, const std::string& action);

// The outcome of verb's line on the element found: its step's, or "No motion" for no verb and for
// a verb that takes no element.
StepResult ActOnElement(const Verb* verb, const StepCall& call);

// The outcome of a property read that did not answer kOk after the element was found.
StepResult FailedReadStep(PageStatus status);

// Ends an action that fits no verb.
StepResult NoMotionStep();
