/*
 * Maps the text of a log message to the outcome it stands for, separately for the command line and
 * the queue. StepMessagesOf gathers the messages possible in one context, first the success texts
 * of the verbs and then the fixed table below. FindStepMessage looks a logged text up in such a
 * list and takes the first entry that fits.
 */
#include "engine/step_result.h"

namespace {

// Contexts are bits, tested with &, so an entry can belong to both.
constexpr unsigned kBoth = kCommandLine | kQueue;

// The messages that a search or a step can log, whatever the verb.
constexpr StepMessage kStepMessages[] = {
    {kMsgBusy, StepOutcome::kBusy, kBoth},
    {kMsgNotFound, StepOutcome::kNotFound, kBoth},
    {kMsgNotASelector, StepOutcome::kNotFound, kBoth},
    {kMsgNotAnInput, StepOutcome::kNotFound, kBoth},
    {kMsgNotATextField, StepOutcome::kNotFound, kBoth},
    {kMsgNotAFrame, StepOutcome::kNotFound, kBoth},
    {kMsgReadOnly, StepOutcome::kNotDone, kBoth},
    {kMsgDisabled, StepOutcome::kNotDone, kBoth},
    {kMsgRefused, StepOutcome::kNotDone, kBoth},
    {kMsgOptionDisabled, StepOutcome::kNotDone, kBoth},
    {kMsgNotFocusable, StepOutcome::kNotDone, kBoth},
    {kMsgNoDestValue, StepOutcome::kNotDone, kBoth},
    {kMsgNoMotion, StepOutcome::kNotDone, kBoth},
    {kMsgNoSuchOption, StepOutcome::kNotDone, kBoth},
    {kMsgNoKeys, StepOutcome::kNotDone, kBoth},
    {kMsgNotShown, StepOutcome::kNotDone, kBoth},
    {kMsgNoPointer, StepOutcome::kNotDone, kBoth},
    {kMsgMismatch, StepOutcome::kNotDone, kBoth},
    {kMsgMismatchActed, StepOutcome::kNotDone, kBoth},
    {kMsgUnanswered, StepOutcome::kDone, kBoth},
    {kMsgBadCondition, StepOutcome::kUnreadable, kBoth, true},
    {kMsgTooManyConditions, StepOutcome::kUnreadable, kBoth, true},
    {kMsgUnknownKey, StepOutcome::kUnreadable, kBoth, true},
    {kMsgScriptFilesOnly, StepOutcome::kUnreadable, kCommandLine, true},
    {kMsgNoSuchRow, StepOutcome::kNotDone, kQueue, true},
    {kMsgBadAddress, StepOutcome::kNotDone, kQueue, true},
    {kMsgNoScreenshotFile, StepOutcome::kNotDone, kQueue},
    {kMsgScreenshotSaved, StepOutcome::kDone, kQueue, true},
};

}  // namespace

std::vector<StepMessage> StepMessagesOf(VerbContext context) {
  std::vector<StepMessage> messages;
  for (const Verb& verb : kVerbs) {
    const std::string_view done =
        context == kCommandLine ? verb.interactiveMessage : verb.queuedMessage;
    // Verbs may share a success text, such as "Ok"; looking in the list built so far keeps it to
    // one entry.
    const bool known = FindStepMessage(messages, done) != nullptr;
    // Verbs of the other context and verbs without a success text add nothing.
    if ((verb.contexts & context) != 0 && !done.empty() && !known)
      messages.push_back({done, StepOutcome::kDone, static_cast<unsigned>(context)});
  }
  for (const StepMessage& message : kStepMessages) {
    if ((message.contexts & context) != 0) messages.push_back(message);
  }
  return messages;
}

// The result points into messages, so it is valid while that vector lives unchanged; nullptr means
// that no entry fits.
const StepMessage* FindStepMessage(const std::vector<StepMessage>& messages,
                                   std::string_view text) {
  for (const StepMessage& message : messages) {
    // A prefix entry covers messages that end in a detail, as "No such task row: 32" does; the
    // others must match in full.
    if (message.prefix ? text.starts_with(message.text) : text == message.text) return &message;
  }
  return nullptr;
}
