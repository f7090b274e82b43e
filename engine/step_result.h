#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/vocabulary.h"

// How a command ends and the line it logs, as both executors tell them.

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
inline constexpr std::string_view kMsgNoKeys = "Key not pressed: the view takes no keys";
inline constexpr std::string_view kMsgNotShown = "Element not shown: no part of it is in view";
inline constexpr std::string_view kMsgNoPointer = "Pointer not moved: the view did not take it";
inline constexpr std::string_view kMsgNoScreenshotFile = "Bad screenshot: no file named";
// The beginnings of the messages that go on with a text of the line's own.
inline constexpr std::string_view kMsgBadCondition = "Bad condition: ";
inline constexpr std::string_view kMsgTooManyConditions = "Too many conditions: at most ";
inline constexpr std::string_view kMsgUnknownKey = "Unknown key: ";
inline constexpr std::string_view kMsgNoSuchRow = "No such task row: ";
inline constexpr std::string_view kMsgBadAddress = "Bad address: ";
inline constexpr std::string_view kMsgScreenshotSaved = "Screenshot saved: ";
inline constexpr std::string_view kMsgScriptFilesOnly = "Only in script files: ";

// A message that a line can log after itself, and how the line ends with it; a prefix goes on
// with a text of the line's own (a condition, a key, a row, a file).
struct StepMessage {
  std::string_view text;
  StepOutcome outcome;
  unsigned contexts;  // VerbContext bits of the executors that log it
  bool prefix = false;
};

// Every message of the executor of context (kCommandLine or kQueue) but the empty one: the verbs'
// own messages of success, then every other that a search or a verb's step can log. The fuzzer
// and the tests hold each outcome to this list.
std::vector<StepMessage> StepMessagesOf(VerbContext context);

// The message of messages that text is (whole, or beginning with a prefix), or nullptr.
const StepMessage* FindStepMessage(const std::vector<StepMessage>& messages, std::string_view text);
