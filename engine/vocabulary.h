#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The words of the command language in one place: its verbs, the properties, the operators and
// the keys. The executors, completion, help, the proposal, the recorder, the queue runner and
// the page bridge's script all read them from here. Everything is constexpr, so that code
// outside the engine library (the page bridge, the task queue) can use it without linking it.

// The properties of an element that commands can test, as the page gives them.
struct ElementProperties {
  std::string id = {}, className = {}, title = {}, tagName = {}, innerText = {}, outerText = {},
              innerHTML = {}, outerHTML = {};
  // A field's current value: an input's, the chosen option's of a list, a text area's; empty for
  // every other element.
  std::string value = {};
};

// One of the element properties that commands can test, read and show.
struct PropertyField {
  std::string_view name;
  std::string ElementProperties::*member;
};

// In the order of the element information text (and of the property-reading actions).
inline constexpr auto kPropertyFields = std::to_array<PropertyField>({
    {"id", &ElementProperties::id},
    {"className", &ElementProperties::className},
    {"title", &ElementProperties::title},
    {"tagName", &ElementProperties::tagName},
    {"innerText", &ElementProperties::innerText},
    {"outerText", &ElementProperties::outerText},
    {"innerHTML", &ElementProperties::innerHTML},
    {"outerHTML", &ElementProperties::outerHTML},
    {"value", &ElementProperties::value},
});

// The field named exactly name, or nullptr when name names none.
constexpr const PropertyField* FindPropertyField(std::string_view name) {
  for (const PropertyField& field : kPropertyFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// The test that a condition's operator names.
enum class ConditionTest { kEqual, kDifferent, kHave, kNo };

struct OperatorWord {
  std::string_view word = {};
  std::string_view help;  // what it tests, as help tells it
  ConditionTest test;
};

inline constexpr auto kOperators = std::to_array<OperatorWord>({
    {"=", "equal", ConditionTest::kEqual},
    {"!=", "different", ConditionTest::kDifferent},
    {"have", "contains", ConditionTest::kHave},
    {"no", "does not contain", ConditionTest::kNo},
});

// The operator spelled exactly word, or nullptr when word spells none.
constexpr const OperatorWord* FindOperator(std::string_view word) {
  for (const OperatorWord& op : kOperators) {
    if (op.word == word) return &op;
  }
  return nullptr;
}

// A property text of an element as a search read it.
struct SeenText {
  std::string name;  // one of the property names
  std::string text;
};

// What a command does to the element it finds, as a value, so that the page can do it in the
// call that reads the element's properties.
struct PageAction {
  // kSetValue puts value into an input field, kFillText into a text input, a text area or an
  // editable element, both as typing would; kFocus gives the element the focus (for a key that
  // the view then presses); kEnterFrame: the element is a frame or iframe element, whose document
  // the searches that follow look in; kReveal scrolls the element into view when no part of it
  // shows, so that the answer's box is where the view shows it (for the pointer).
  enum class Kind {
    kNone,
    kClick,
    kSelectIndex,
    kSetValue,
    kFillText,
    kFocus,
    kEnterFrame,
    kReveal
  };
  Kind kind = Kind::kNone;
  long index = 0;     // of kSelectIndex
  std::string value;  // of kSetValue and kFillText
  // The texts that the search read for the element: the action is done only while the element's
  // texts are still the same (kChanged otherwise).
  std::vector<SeenText> seen;
};

enum class VerbKind {
  kClick,
  kHover,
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
  // The block lines of script files, which the script's cursor steps through itself.
  kRepeat,
  kIf,
  kElse,
  kWhile,
  kEnd,
  kStore,
  kAssert,
  kEcho,
  kStop,
  kTimeout,
};

// Who uses a verb, as bits of Verb::contexts.
enum VerbContext : unsigned {
  kCommandLine = 1u << 0,  // the interactive executor
  kQueue = 1u << 1,        // the queued executor: scripts and the task list
  kQueueRunner = 1u << 2,  // lines that the queue runner handles itself
  kProposal = 1u << 3,     // the command that the inspector proposes for an element
  kRecorder = 1u << 4,     // the lines that the recorder writes
  kScriptBlock = 1u << 5,  // block lines of script files, read by the script's cursor alone
};

// Lines that scripts can hold.
inline constexpr unsigned kScripts = kQueue | kQueueRunner;

struct Verb {
  VerbKind kind;
  // The words that begin the action; empty for the property read, whose word is the property's
  // name.
  std::string_view word = {};
  bool numbered = false;  // a number may follow the word at once ("click element2")
  bool alone = false;  // the word with nothing after it names the verb; "select" needs its number
  PageAction::Kind action = PageAction::Kind::kNone;  // what the page does in the search's call
  std::string_view interactiveMessage = {};  // logged on success by the interactive executor
  std::string_view queuedMessage = {};       // logged on success in the queue
  unsigned contexts = 0;
  std::string_view completion = {};  // what completion offers for it; empty: nothing of its own
  std::string_view usage = {};       // the verb as help writes it
  std::string_view help = {};        // what it does, lines joined by "\n"
  std::string_view example = {};     // a line of it, as help and the README show it
};

inline constexpr unsigned kEditing = kCommandLine | kQueue | kProposal | kRecorder;

inline constexpr auto kVerbs = std::to_array<Verb>({
    {.kind = VerbKind::kClick,
     .word = "click element",
     .numbered = true,
     .alone = true,
     .action = PageAction::Kind::kClick,
     .interactiveMessage = "Element clicked",
     .queuedMessage = "Ok",
     .contexts = kEditing,
     .completion = "click element",
     .usage = "click element",
     .help = "click the element found",
     .example = "click element that className = send-btn5 AND outerHTML have 开始升级"},
    {.kind = VerbKind::kHover,
     .word = "hover element",
     .numbered = true,
     .alone = true,
     .action = PageAction::Kind::kReveal,
     .interactiveMessage = "Element hovered",
     .queuedMessage = "Ok",
     .contexts = kCommandLine | kQueue,
     .completion = "hover element",
     .usage = "hover element",
     .help = "move the pointer to the middle of the element found,\n"
             "scrolled into view when none of it shows",
     .example = "hover element that id = menu"},
    {.kind = VerbKind::kSelect,
     .word = "select",
     .action = PageAction::Kind::kSelectIndex,
     .interactiveMessage = "Element selected",
     .queuedMessage = "Ok",
     .contexts = kEditing,
     .completion = "select ",
     .usage = "select N element",
     .help = "choose option N (counted from 0) of the list found",
     .example = "select 2 element that id = troop"},
    {.kind = VerbKind::kSet,
     .word = "set",
     .action = PageAction::Kind::kSetValue,
     .interactiveMessage = "Value seted",
     .queuedMessage = "Ok",
     .contexts = kEditing,
     .completion = "set element = ",
     .usage = "set element = [VALUE]",
     .help = "put VALUE into the input field found; the brackets\n"
             "keep the blanks at its ends and may be left out",
     .example = "set element = [ 同心协力 ] that id = slogan"},
    {.kind = VerbKind::kFill,
     .word = "fill",
     .action = PageAction::Kind::kFillText,
     .interactiveMessage = "Value seted",
     .queuedMessage = "Ok",
     .contexts = kEditing,
     .completion = "fill element = ",
     .usage = "fill element = [TEXT]",
     .help = "put TEXT into the text field, text area or editable\n"
             "element found",
     .example = "fill element = [今晚出兵] that tagName = TEXTAREA"},
    {.kind = VerbKind::kPress,
     .word = "press",
     .action = PageAction::Kind::kFocus,
     .interactiveMessage = "Key pressed",
     .queuedMessage = "Ok",
     .contexts = kCommandLine | kQueue | kRecorder,
     .completion = "press ",
     .usage = "press KEY element",
     .help = "focus the element found and press KEY there as the\n"
             "user would (the keys are below)",
     .example = "press Enter element that id = password"},
    {.kind = VerbKind::kReadProperty,
     .alone = true,
     .contexts = kCommandLine | kQueue,
     .usage = "PROPERTY",
     .help = "show that property of the element found",
     .example = "innerText element that className = resources resources_1"},
    {.kind = VerbKind::kFrame,
     .word = "frame",
     .numbered = true,
     .alone = true,
     .action = PageAction::Kind::kEnterFrame,
     .interactiveMessage = "Frame chosen",
     .queuedMessage = "Ok",
     .contexts = kCommandLine | kQueue,
     .completion = "frame",
     .usage = "frame that ...",
     .help = "search the document of the frame or iframe element\n"
             "found from now on; frame2 takes the third",
     .example = "frame that id = game"},
    {.kind = VerbKind::kFrameTop,
     .word = "frame top",
     .alone = true,
     .interactiveMessage = "Top frame chosen",
     .queuedMessage = "Ok",
     .contexts = kCommandLine | kQueue,
     .completion = "frame top",
     .usage = "frame top",
     .help = "search the top document again (as after a load of\nthe page)",
     .example = "frame top"},
    {.kind = VerbKind::kUpdateLevel,
     .word = "update level",
     .numbered = true,
     .alone = true,
     .queuedMessage = "Ok",
     .contexts = kQueue,
     .usage = "update level N",
     .help = "put the level in the title of the element found\n"
             "into row N of the task list",
     .example = "update level 3 that title have 聚义厅"},
    {.kind = VerbKind::kWait,
     .word = "wait",
     .alone = true,
     .contexts = kQueueRunner,
     .usage = "wait",
     .help = "pause for a second",
     .example = "wait"},
    {.kind = VerbKind::kWaitSeconds,
     .word = "wait",
     .numbered = true,
     .alone = true,
     .contexts = kQueueRunner,
     .usage = "wait N",
     .help = "pause for N seconds, 1 to 3600",
     .example = "wait 5"},
    {.kind = VerbKind::kWaitUntil,
     .word = "wait until",
     .alone = true,
     .queuedMessage = "Ok",
     .contexts = kQueueRunner,
     .usage = "wait until that ...",
     .help = "hold the queue up to ten seconds, until an element\n"
             "meets the conditions",
     .example = "wait until that id = map"},
    {.kind = VerbKind::kGoto,
     .word = "goto",
     .queuedMessage = "Ok",
     .contexts = kQueue,
     .usage = "goto URL",
     .help = "load URL, as the GOTO button does; the next line\nwaits for the page",
     .example = "goto https://game.example/city"},
    {.kind = VerbKind::kReload,
     .word = "reload",
     .alone = true,
     .queuedMessage = "Ok",
     .contexts = kQueue,
     .usage = "reload",
     .help = "load the page again; the next line waits for it",
     .example = "reload"},
    {.kind = VerbKind::kScreenshot,
     .word = "screenshot",
     .queuedMessage = "Ok",
     .contexts = kQueue,
     .usage = "screenshot FILE",
     .help = "save a PNG picture of the page into FILE",
     .example = "screenshot city.png"},
    {.kind = VerbKind::kRepeat,
     .word = "repeat",
     .contexts = kScriptBlock,
     .usage = "repeat N",
     .help = "run the lines up to its end N times, 1 to 100000;\n"
             "${i} is the pass, from 1",
     .example = "repeat 3"},
    {.kind = VerbKind::kIf,
     .word = "if",
     .contexts = kScriptBlock,
     .usage = "if [not] that ...",
     .help = "run the lines up to its else or end when an element\n"
             "meets the conditions (with not: when none does)",
     .example = "if that id = notice"},
    {.kind = VerbKind::kElse,
     .word = "else",
     .alone = true,
     .contexts = kScriptBlock,
     .usage = "else",
     .help = "run the lines up to the end when the if did not",
     .example = "else"},
    {.kind = VerbKind::kWhile,
     .word = "while",
     .contexts = kScriptBlock,
     .usage = "while [not] that ...",
     .help = "run the lines up to its end again while an element\n"
             "meets the conditions, at most 10000 times",
     .example = "while not that className = done"},
    {.kind = VerbKind::kEnd,
     .word = "end",
     .alone = true,
     .contexts = kScriptBlock,
     .usage = "end",
     .help = "end the block of the repeat, if or while before it",
     .example = "end"},
    {.kind = VerbKind::kStore,
     .word = "store",
     .contexts = kScriptBlock,
     .usage = "store ... as NAME",
     .help = "read PROPERTY of the element found (store PROPERTY\n"
             "element that ... as NAME) into ${NAME}",
     .example = "store innerText element that id = gold as gold"},
    {.kind = VerbKind::kAssert,
     .word = "assert",
     .contexts = kScriptBlock,
     .usage = "assert that ...",
     .help = "done when an element meets the conditions; else\n"
             "not done, with what failed",
     .example = "assert that id = count AND innerText = 3 items left"},
    {.kind = VerbKind::kEcho,
     .word = "echo",
     .contexts = kScriptBlock,
     .usage = "echo TEXT",
     .help = "write TEXT to the log, its variables put in",
     .example = "echo gold: ${gold}"},
    {.kind = VerbKind::kStop,
     .word = "stop",
     .alone = true,
     .contexts = kScriptBlock,
     .usage = "stop",
     .help = "end the pass of the script here",
     .example = "stop"},
    {.kind = VerbKind::kTimeout,
     .word = "timeout",
     .contexts = kScriptBlock,
     .usage = "timeout SECONDS",
     .help = "from here on, search again for up to SECONDS\n"
             "(0 to 120) for an element not found",
     .example = "timeout 5"},
});

// A key that "press KEY element" presses: its name in a line, and the X keysym name under which
// the view sends it.
struct Key {
  std::string_view name;
  std::string_view keysym;
};

inline constexpr auto kKeys = std::to_array<Key>({
    {"Enter", "Return"},
    {"Tab", "Tab"},
    {"Escape", "Escape"},
    {"Space", "space"},
    {"Backspace", "BackSpace"},
    {"Left", "Left"},
    {"Right", "Right"},
    {"Up", "Up"},
    {"Down", "Down"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "Page_Up"},
    {"PageDown", "Page_Down"},
});

// The key named exactly name, or nullptr.
constexpr const Key* FindKey(std::string_view name) {
  for (const Key& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

// The row of kind.
constexpr const Verb& VerbOfKind(VerbKind kind) {
  for (const Verb& verb : kVerbs) {
    if (verb.kind == kind) return verb;
  }
  return kVerbs[0];
}

// The block verb (kScriptBlock) whose word is the first word of line, its blanks and tabs before
// it skipped, exactly; nullptr for any other line.
constexpr const Verb* BlockVerbOf(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return nullptr;
  line.remove_prefix(first);
  const std::string_view word = line.substr(0, line.find_first_of(" \t"));
  for (const Verb& verb : kVerbs) {
    if ((verb.contexts & kScriptBlock) != 0 && verb.word == word) return &verb;
  }
  return nullptr;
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
