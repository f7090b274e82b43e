#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The words of the command language in one place: its verbs, the eight properties and the four
// operators. The executors, completion, help, the proposal, the recorder, the queue runner and
// the page bridge's script all read them from here. Everything is constexpr, so that code
// outside the engine library (the page bridge, the task queue) can use it without linking it.

// The eight properties of an element that commands can test, as the page gives them.
struct ElementProperties {
  std::string id, className, title, tagName, innerText, outerText, innerHTML, outerHTML;
};

// One of the eight element properties that commands can test, read and show.
struct PropertyField {
  std::string_view name;
  std::string ElementProperties::*member;
};

// In the order of the element information text (and of the property-reading actions).
inline constexpr std::array<PropertyField, 8> kPropertyFields = {{
    {"id", &ElementProperties::id},
    {"className", &ElementProperties::className},
    {"title", &ElementProperties::title},
    {"tagName", &ElementProperties::tagName},
    {"innerText", &ElementProperties::innerText},
    {"outerText", &ElementProperties::outerText},
    {"innerHTML", &ElementProperties::innerHTML},
    {"outerHTML", &ElementProperties::outerHTML},
}};

// The field named exactly name, or nullptr when name is none of the eight.
constexpr const PropertyField* FindPropertyField(std::string_view name) {
  for (const PropertyField& field : kPropertyFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// The test that a condition's operator names.
enum class ConditionTest { kEqual, kDifferent, kHave, kNo };

struct OperatorWord {
  std::string_view word;
  std::string_view help;  // what it tests, as help tells it
  ConditionTest test;
};

inline constexpr std::array<OperatorWord, 4> kOperators = {{
    {"=", "equal", ConditionTest::kEqual},
    {"!=", "different", ConditionTest::kDifferent},
    {"have", "contains", ConditionTest::kHave},
    {"no", "does not contain", ConditionTest::kNo},
}};

// The operator spelled exactly word, or nullptr when word is none of the four.
constexpr const OperatorWord* FindOperator(std::string_view word) {
  for (const OperatorWord& op : kOperators) {
    if (op.word == word) return &op;
  }
  return nullptr;
}

// A property text of an element as a search read it.
struct SeenText {
  std::string name;  // one of the eight property names
  std::string text;
};

// What a command does to the element it finds, as a value, so that the page can do it in the
// call that reads the element's properties.
struct PageAction {
  // kSetValue puts value into an input field, kFillText into a text input, a text area or an
  // editable element, both as typing would; kFocus gives the element the focus (for a key that
  // the view then presses); kEnterFrame: the element is a frame or iframe element, whose document
  // the searches that follow look in.
  enum class Kind { kNone, kClick, kSelectIndex, kSetValue, kFillText, kFocus, kEnterFrame };
  Kind kind = Kind::kNone;
  long index = 0;     // of kSelectIndex
  std::string value;  // of kSetValue and kFillText
  // The texts that the search read for the element: the action is done only while the element's
  // texts are still the same (kChanged otherwise).
  std::vector<SeenText> seen;
};

enum class VerbKind {
  kClick,
  kSelect,
  kSet,
  kFill,
  kPress,
  kReadProperty,
  kUpdateLevel,
  kWait,
  kWaitSeconds,
  kWaitUntil,
  kGoto,
  kReload,
  kScreenshot,
  kFrame,
  kFrameTop,
};

// Who uses a verb, as bits of Verb::contexts.
enum VerbContext : unsigned {
  kCommandLine = 1u << 0,  // the interactive executor
  kQueue = 1u << 1,        // the queued executor: scripts and the task list
  kQueueRunner = 1u << 2,  // lines that the queue runner handles itself
  kProposal = 1u << 3,     // the command that the inspector proposes for an element
  kRecorder = 1u << 4,     // the lines that the recorder writes
};

// Lines that scripts can hold.
inline constexpr unsigned kScripts = kQueue | kQueueRunner;

struct Verb {
  VerbKind kind;
  // The words that begin the action; empty for the property read, whose word is the property's
  // name.
  std::string_view word;
  bool numbered;  // a number may follow the word at once ("click element2", "update level-1")
  bool alone;     // the word with nothing after it names the verb; "select" needs its number
  PageAction::Kind action;
  std::string_view interactiveMessage;  // logged on success by the interactive executor
  std::string_view queuedMessage;       // logged on success in the queue
  unsigned contexts;
  std::string_view completion;  // what completion offers for it; empty: nothing of its own
  std::string_view usage;       // the verb as help writes it
  std::string_view help;        // what it does, lines joined by "\n"
};

inline constexpr std::array<Verb, 15> kVerbs = {{
    {VerbKind::kClick, "click element", true, true, PageAction::Kind::kClick, "Element clicked",
     "Ok", kCommandLine | kQueue | kProposal | kRecorder, "click element", "click element",
     "click the element found"},
    {VerbKind::kSelect, "select", false, false, PageAction::Kind::kSelectIndex, "Element selected",
     "Ok", kCommandLine | kQueue | kProposal | kRecorder, "select ", "select N element",
     "choose option N (counted from 0) of the list found"},
    {VerbKind::kSet, "set", false, false, PageAction::Kind::kSetValue, "Value seted", "Ok",
     kCommandLine | kQueue | kProposal | kRecorder, "set element = ", "set element = [VALUE]",
     "put VALUE into the input field found; the brackets\n"
     "keep the blanks at its ends and may be left out"},
    {VerbKind::kFill, "fill", false, false, PageAction::Kind::kFillText, "Value seted", "Ok",
     kCommandLine | kQueue | kProposal | kRecorder, "fill element = ", "fill element = [TEXT]",
     "put TEXT into the text field, text area or editable\n"
     "element found"},
    {VerbKind::kPress, "press", false, false, PageAction::Kind::kFocus, "Key pressed", "Ok",
     kCommandLine | kQueue | kRecorder, "press ", "press KEY element",
     "focus the element found and press KEY there as the\n"
     "user would: Enter, Tab, Escape, Space, Backspace,\n"
     "the arrows Left, Right, Up, Down, and Home, End,\n"
     "PageUp, PageDown"},
    {VerbKind::kReadProperty, "", false, true, PageAction::Kind::kNone, "", "",
     kCommandLine | kQueue, "", "PROPERTY", "show that property of the element found"},
    {VerbKind::kUpdateLevel, "update level", true, true, PageAction::Kind::kNone, "", "Ok", kQueue,
     "", "update level N",
     "put the level in the title of the element found\n"
     "into row N of the task list"},
    {VerbKind::kWait, "wait", false, true, PageAction::Kind::kNone, "", "", kQueueRunner, "",
     "wait", "pause for a second"},
    {VerbKind::kWaitSeconds, "wait", true, true, PageAction::Kind::kNone, "", "", kQueueRunner, "",
     "wait N", "pause for N seconds, 1 to 3600"},
    {VerbKind::kWaitUntil, "wait until", false, true, PageAction::Kind::kNone, "", "Ok",
     kQueueRunner, "", "wait until that ...",
     "hold the queue up to ten seconds, until an element\n"
     "meets the conditions"},
    {VerbKind::kGoto, "goto", false, false, PageAction::Kind::kNone, "", "Ok", kQueue, "",
     "goto URL", "load URL, as the GOTO button does; the next line\nwaits for the page"},
    {VerbKind::kReload, "reload", false, true, PageAction::Kind::kNone, "", "Ok", kQueue, "",
     "reload", "load the page again; the next line waits for it"},
    {VerbKind::kScreenshot, "screenshot", false, false, PageAction::Kind::kNone, "", "Ok", kQueue,
     "", "screenshot FILE", "save a PNG picture of the page into FILE"},
    {VerbKind::kFrame, "frame", true, true, PageAction::Kind::kEnterFrame, "Frame chosen", "Ok",
     kCommandLine | kQueue, "frame", "frame that ...",
     "search the document of the frame or iframe element\n"
     "found from now on; frame2 takes the third"},
    {VerbKind::kFrameTop, "frame top", false, true, PageAction::Kind::kNone, "Top frame chosen",
     "Ok", kCommandLine | kQueue, "frame top", "frame top",
     "search the top document again (as after a load of\nthe page)"},
}};

// The keys that "press KEY element" presses, by the names that a line gives them.
inline constexpr std::array<std::string_view, 13> kKeyNames = {
    "Enter", "Tab",  "Escape", "Space", "Backspace", "Left",     "Right",
    "Up",    "Down", "Home",   "End",   "PageUp",    "PageDown",
};

constexpr bool IsKeyName(std::string_view name) {
  for (std::string_view key : kKeyNames) {
    if (key == name) return true;
  }
  return false;
}

// The row of kind.
constexpr const Verb& VerbOfKind(VerbKind kind) {
  for (const Verb& verb : kVerbs) {
    if (verb.kind == kind) return verb;
  }
  return kVerbs[0];
}

// The verb that action (a command's text before " that ") names among the verbs of context,
// or nullptr. A word is matched whole: action is the word (for a verb that stands alone), or the
// word followed by a blank, or, for a numbered verb, by a number (a digit, or a sign and a digit,
// as "%d" reads it); the property read takes an action
// whose first word is a property name. Of two words that match ("wait", "wait until"), the longer
// is taken.
const Verb* FindVerb(std::string_view action, VerbContext context);

// The property whose name is action's first word, or nullptr.
const PropertyField* PropertyOfAction(std::string_view action);
