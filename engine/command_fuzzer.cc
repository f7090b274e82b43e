// Fuzzes the command engine: each input is one command line, parsed, searched and run by both
// executors on a small in-memory page, with the outcome of every step checked, and the words
// offered for it as a partial line. A broken expectation stops the fuzzer like a crash, with the
// input saved.
//
// Every line also runs on a busy page and with one round trip to the page failing (busy, element
// list gone or no document), so the error paths are fuzzed as well as the main one.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/command_completion.h"
#include "engine/command_steps.h"
#include "engine/execute_command.h"
#include "engine/find_element.h"
#include "engine/parse_command.h"
#include "engine/run_queued_command.h"
#include "engine/step_result.h"
#include "engine/text.h"
#include "engine/vocabulary.h"
#include "log/activity_log.h"
#include "tasks/task_table.h"
#include "testing/executor_world.h"
#include "testing/memory_page.h"

namespace {

// Stops the fuzzer at a broken expectation.
void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// The fixed time of every log line, and what it gives.
const std::tm kNow = LocalTime(2008, 3, 5, 9, 8, 7);
constexpr std::string_view kLogFileName = "log20080305.log";
constexpr std::string_view kTimeStamp = "09:08:07\t";

constexpr std::string_view kInfoBefore = "info before the command";
constexpr int kLogLinesBefore = 98;  // so that the lines of one command cross the pane's limit

// The level text of every row in use before a queued command; no title of the page gives it.
constexpr std::string_view kLevelBefore = "level before";
constexpr int kBuiltInTaskCount = 32;

// A page of the kinds of elements that commands meet: Chinese texts, texts with blanks around
// them, a drop-down list of four options and an input field, a text area (no input field), a list
// that refuses, a text with a line break and brackets; fields that refuse typing (too short,
// read-only, disabled), an editable element, a list with a disabled option, an element that takes
// no focus and a frame element.
CMemoryPage MakePristinePage() {
  CMemoryPage page;
  page.Add({{"tagName", "HTML"}, {"innerHTML", "<body><div class=\"zl\"> 势力任务 </div></body>"}});
  page.Add({{"className", "zl"},
            {"tagName", "DIV"},
            {"innerText", " 势力任务 "},
            {"outerHTML", "<div class=\"zl\"> 势力任务 </div>"}});
  page.Add({{"className", "resources resources_1"}, {"tagName", "A"}, {"title", "粮田 3"}});
  page.Add({{"className", " cg"}, {"tagName", "AREA"}, {"title", " 聚义厅 12 "}});
  page.Add({{"className", "send-btn5"},
            {"tagName", "A"},
            {"innerText", "开始升级"},
            {"outerHTML", "<a class=\"send-btn5\">开始升级</a>"}});
  page.Add({{"className", "send-btn5"}, {"tagName", "A"}, {"innerText", "取消"}});
  page.Add({{"id", "level"}, {"className", "list"}, {"tagName", "SELECT"}}, ElementKind::kSelect)
      .optionCount = 4;
  page.Add({{"id", "name"}, {"className", "field"}, {"tagName", "INPUT"}}, ElementKind::kInput);
  page.Add({{"className", "notes"}, {"tagName", "TEXTAREA"}, {"innerText", "a [b]\r\nc AND d"}});
  page.Add({{"className", "stubborn"}, {"tagName", "SELECT"}}, ElementKind::kSelect)
      .refusesActions = true;
  page.Add({{"id", "short"}, {"className", "field"}, {"tagName", "INPUT"}}, ElementKind::kInput)
      .maxLength = 2;
  page.Add({{"id", "locked"}, {"className", "field"}, {"tagName", "INPUT"}}, ElementKind::kInput)
      .readOnly = true;
  page.Add({{"id", "letter"}, {"tagName", "TEXTAREA"}}, ElementKind::kTextArea).disabled = true;
  page.Add({{"id", "pad"}, {"tagName", "DIV"}}, ElementKind::kEditable);
  page.Add({{"id", "troop"}, {"className", "list"}, {"tagName", "SELECT"}}, ElementKind::kSelect)
      .disabledOptions = {1};
  page.Add({{"id", "plain"}, {"tagName", "SPAN"}}).focusable = false;
  page.Add({{"id", "game"}, {"tagName", "IFRAME"}}, ElementKind::kFrame).frameIndex = 1;
  return page;
}

const CMemoryPage kPristinePage = MakePristinePage();

// A log record as the log writes it: the time, then the message with its controls made visible.
std::string Stamped(std::string_view message) {
  return std::string(kTimeStamp).append(VisibleControls(message));
}

std::string MakeLogPaneBefore() {
  std::string pane;
  for (int i = 0; i < kLogLinesBefore; ++i)
    pane += Stamped("earlier line " + std::to_string(i)) + "\r\n";
  return pane;
}

const std::string kLogPaneBefore = MakeLogPaneBefore();

// The world of every run. The temporary directory is made once and removed at exit.
struct CFuzzWorld {
  CFuzzWorld() {
    Require(!executor.dir.Dir().empty());
    executor.clock.now = kNow;
    tasks.AddBuiltInTasks();
    for (int row = 0; row < tasks.m_nTaskCount; ++row) tasks.m_tasks[row].levelText = kLevelBefore;
  }

  std::string LogFilePath() const { return executor.dir.Dir() + std::string(kLogFileName); }

  CExecutorWorld executor;
  CTaskTable tasks;
};

CFuzzWorld& World() {
  static CFuzzWorld world;
  return world;
}

// What one executor call left behind.
struct RunRecord {
  int result;  // the ExecResult, or whether the queued executor ended the line
  std::string resultText;
  CMemoryPage page;
  std::string info;
  std::string logPane;
  std::string logFile;
};

// Runs call on a copy of page, with the panes and the log file as before every command.
template <typename Call>
RunRecord RunOn(const CMemoryPage& page, Call call) {
  CFuzzWorld& world = World();
  CExecutorWorld& w = world.executor;
  w.page = page;
  w.panes.info = kInfoBefore;
  w.panes.log = kLogPaneBefore;
  std::error_code ignored;
  std::filesystem::remove(world.LogFilePath(), ignored);

  RunRecord run;
  run.resultText = "left over";
  run.result = call(w.ctx, world.tasks, run.resultText);
  // The page operation ends on every path; "frame top", which asks the page nothing, begins none.
  Require(w.page.endCalls == 1 || (w.page.endCalls == 0 && w.page.calls == 0));
  run.page = w.page;
  run.info = w.panes.info;
  run.logPane = w.panes.log;
  run.logFile = ReadWholeFile(world.LogFilePath());
  return run;
}

RunRecord RunInteractive(const CMemoryPage& page, const std::string& line, bool log) {
  RunRecord run = RunOn(page, [&](CommandContext& ctx, CTaskTable&, std::string& result) {
    return static_cast<int>(ExecuteCommand(ctx, line, result, log));
  });
  Require(run.result >= EXEC_BUSY && run.result <= EXEC_NOT_FOUND);
  return run;
}

RunRecord RunQueued(const CMemoryPage& page, const std::string& line) {
  return RunOn(page, [&](CommandContext& ctx, CTaskTable& tasks, std::string&) {
    return static_cast<int>(RunQueuedCommand(ctx, tasks, line) != LineOutcome::kBusy);
  });
}

// A log message and the result that comes with it; the empty message stands for none.
struct Outcome {
  std::string_view message;
  int result;
  bool numbered = false;  // the message goes on with a text of the line's own
};

constexpr std::string_view kSent = kMsgUnanswered;

// The messages of the executor of context, each with the result it comes with, the empty one
// included: a message that the list of every step's messages lacks stops the fuzzer.
template <typename ResultOf>
std::vector<Outcome> OutcomesOf(VerbContext context, ResultOf resultOf) {
  std::vector<Outcome> outcomes;
  for (const StepMessage& message : StepMessagesOf(context))
    outcomes.push_back({message.text, resultOf(message.outcome), message.prefix});
  outcomes.push_back({"", resultOf(StepOutcome::kDone)});
  return outcomes;
}

const std::vector<Outcome> kInteractiveOutcomes = OutcomesOf(
    kCommandLine, [](StepOutcome outcome) { return static_cast<int>(ExecResultOf(outcome)); });
const std::vector<Outcome> kQueuedOutcomes = OutcomesOf(kQueue, [](StepOutcome outcome) {
  return static_cast<int>(LineOutcomeOf(outcome) != LineOutcome::kBusy);
});

// The number of line breaks in text: "\r\n", or a "\n" alone (a command line may hold one).
int CountBreaks(std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The log pane holds the new lines on top of the old text, cut to 100 lines: whole while it has
// fewer than 100 line breaks, otherwise just before its 100th, never between "\r" and "\n".
void CheckLogPane(const std::string& pane, const std::string& line, std::string_view message) {
  std::string full;
  if (!message.empty()) full = std::string(PaneText(Stamped(message))) + "\r\n";
  full += std::string(PaneText(Stamped(line))) + "\r\n" + kLogPaneBefore;
  Require(full.starts_with(pane));
  if (pane.size() == full.size()) {
    Require(CountBreaks(full) < CActivityLog::kMaxPaneLines);
  } else {
    Require(CountBreaks(pane) == CActivityLog::kMaxPaneLines - 1);
    const std::string_view cut = std::string_view(full).substr(pane.size());
    Require(cut.starts_with("\r\n") || (cut.starts_with("\n") && !pane.ends_with('\r')));
  }
}

// The message that a logged run wrote after the command line, checked against the run's result
// and the log pane.
std::string_view CheckLogged(const RunRecord& run, const std::string& line,
                             const std::vector<Outcome>& outcomes) {
  const std::string first = Stamped(line) + "\n";
  Require(run.logFile.starts_with(first));
  const std::string_view rest = std::string_view(run.logFile).substr(first.size());
  const auto outcome = std::find_if(outcomes.begin(), outcomes.end(), [&](const Outcome& o) {
    if (o.numbered) return rest.starts_with(Stamped(o.message)) && CountBreaks(rest) == 1;
    return o.message.empty() ? rest.empty() : rest == Stamped(o.message) + "\n";
  });
  Require(outcome != outcomes.end());
  Require(run.result == outcome->result);
  const std::string_view message =
      outcome->numbered ? rest.substr(kTimeStamp.size(), rest.size() - kTimeStamp.size() - 1)
                        : outcome->message;
  CheckLogPane(run.logPane, line, message);
  return message;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first occurrence of pattern that begins at from or later on a character boundary, found by
// trying every position.
int ReferenceFind(std::string_view s, std::string_view pattern, int from) {
  if (from < 0 || static_cast<std::size_t>(from) > s.size()) return -1;
  for (std::size_t i = from; i + pattern.size() <= s.size(); ++i) {
    const bool onBoundary = i == s.size() || !IsContinuationByte(s[i]);
    if (onBoundary && s.substr(i, pattern.size()) == pattern) return static_cast<int>(i);
  }
  return -1;
}

// The parsed pieces are trimmed, an ordinal is read only where one may stand, property names and
// operators hold no blank, a value holds no "AND ", and the slots after the last one visited stay
// empty; the pieces are found in the line where a plain search finds them.
void CheckParsed(const std::string& line, const ParsedCommand& parsed) {
  Require(parsed.conditionCount >= 0 && parsed.conditionCount <= kMaxConditions);
  Require(parsed.action == TrimBlanks(parsed.action));
  // An ordinal follows "element", or the frame verb's word at the start.
  if (FindText(parsed.action, "element", 0) == -1 && !parsed.action.starts_with("frame")) {
    Require(parsed.ordinal == 0);
  }
  for (int i = 0; i < kMaxConditions; ++i) {
    const Condition& c = parsed.conditions[i];
    if (i >= parsed.conditionCount) {
      Require(c.property.empty() && c.op.empty() && c.value.empty() && c.text.empty());
      continue;
    }
    Require(c.property.find(' ') == std::string::npos && c.op.find(' ') == std::string::npos);
    Require(c.value == TrimBlanks(c.value));
    Require(FindText(c.value, "AND ", 0) == -1);
    // The pieces, often broken off inside a character, as patterns of the search in the line.
    for (const std::string* piece : {&c.property, &c.op, &c.value})
      Require(FindText(line, *piece, 0) == ReferenceFind(line, *piece, 0));
  }
}

// The element that the command names, found the plain way: each element in turn, its
// conditions tested left to right.
std::optional<int> ReferenceSearch(const ParsedCommand& parsed, bool trimProperty) {
  int remaining = std::max(parsed.ordinal, 0);
  const std::vector<MemoryElement>& elements = kPristinePage.elements;
  for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
    bool meets = true;
    for (int k = 0; k < parsed.conditionCount && meets; ++k) {
      const Condition& c = parsed.conditions[k];
      const PropertyField* field = FindPropertyField(c.property);
      std::string text = field ? elements[i].properties.*field->member : std::string();
      if (trimProperty) text = TrimBlanks(text);
      meets = TestCondition(text, c.op, c.value);
    }
    if (meets && remaining-- == 0) return i;
  }
  return std::nullopt;
}

bool WasActedOn(const MemoryElement& e) {
  return e.clicks != 0 || e.selectedIndex || e.value || e.focuses != 0 || e.reveals != 0;
}

// The positions of the elements that a run clicked, selected in, set, focused, revealed or
// entered as the frame searched from then on. A key is pressed only on an element just focused,
// and the pointer moved only over one just revealed.
std::vector<int> ActedOn(const CMemoryPage& page) {
  std::vector<int> positions;
  int focuses = 0, reveals = 0;
  for (int i = 0; i < static_cast<int>(page.elements.size()); ++i) {
    const MemoryElement& e = page.elements[i];
    const bool entered = e.kind == ElementKind::kFrame && page.framePath.size() == 1 &&
                         page.framePath[0] == e.frameIndex;
    if (WasActedOn(e) || entered) positions.push_back(i);
    focuses += e.focuses;
    reveals += e.reveals;
  }
  Require(page.keysPressed.size() == static_cast<std::size_t>(focuses));
  Require(page.pointerMoves.size() == static_cast<std::size_t>(reveals));
  return positions;
}

// The words of the keys, as the refusal of an unknown one names them.
std::string KeyList() {
  std::string list;
  for (const Key& key : kKeys) list.append(list.empty() ? "" : ", ").append(key.name);
  return list;
}

// The refusal of a press whose key is not one of the keys: the second word of the action.
std::string KeyRefusal(const ParsedCommand& parsed) {
  const Verb* verb = FindVerb(parsed.action, kCommandLine);
  if (verb == nullptr || verb->kind != VerbKind::kPress) return {};
  std::string rest = TrimBlanks(parsed.action.substr(verb->word.size()));
  const std::string key = rest.substr(0, rest.find(' '));
  if (FindKey(key) != nullptr) return {};
  return "Unknown key: " + key + "; the keys are " + KeyList();
}

// The message of a line that cannot be read, found the plain way: a line with " that " whose
// conditions hold an operator or a property name that the tables do not know, more conditions
// than are read, or a last word "AND"; then a press of a key that the keys do not hold. Empty for
// a line that can be read.
std::string Refusal(const std::string& line, const ParsedCommand& parsed) {
  if (ReferenceFind(line, " that ", 0) != -1) {
    const std::string_view written(line.data(), line.find_last_not_of(' ') + 1);
    Require(parsed.trailingJoiner.ends_with(" AND") == written.ends_with(" AND"));
    if (!parsed.trailingJoiner.empty()) return "Bad condition: " + parsed.trailingJoiner;
    for (int i = 0; i < parsed.conditionCount; ++i) {
      const Condition& c = parsed.conditions[i];
      if (FindOperator(c.op) == nullptr || FindPropertyField(c.property) == nullptr)
        return "Bad condition: " + c.text;
    }
    if (parsed.conditionsCut)
      return "Too many conditions: at most " + std::to_string(kMaxConditions);
  }
  return KeyRefusal(parsed);
}

// The refusal of the command line for a block line of script files, found the plain way: the
// line's first word, after its blanks and tabs, is the word of a block verb.
std::string ScriptFilesOnlyRefusal(const std::string& line) {
  const std::size_t first = std::min(line.find_first_not_of(" \t"), line.size());
  const std::string word = line.substr(first, line.find_first_of(" \t", first) - first);
  for (const Verb& verb : kVerbs) {
    if ((verb.contexts & kScriptBlock) != 0 && verb.word == word)
      return "Only in script files: " + word;
  }
  return {};
}

// A refused run logs the line and its refusal, asks the page nothing and changes nothing.
void CheckRefusedRun(const RunRecord& run, const std::string& line, const std::string& refusal) {
  Require(run.logFile == Stamped(line) + "\n" + Stamped(refusal) + "\n");
  Require(run.page.calls == 0 && run.info == kInfoBefore && ActedOn(run.page).empty());
  CheckLogPane(run.logPane, line, refusal);
}

// A line that cannot be read is refused on a busy page too; interactive runs end as not found,
// queued ones are done.
void CheckRefused(const std::string& line, const std::string& refusal) {
  for (const bool busy : {false, true}) {
    CMemoryPage page = kPristinePage;
    page.busy = busy;
    const RunRecord runs[] = {RunInteractive(page, line, true), RunQueued(page, line)};
    for (const RunRecord& run : runs) CheckRefusedRun(run, line, refusal);
    Require(runs[0].result == EXEC_NOT_FOUND && runs[1].result == 1);
  }
}

// The command line refuses a block line, busy page or not, as not found.
void CheckScriptFilesOnly(const std::string& line, const std::string& refusal) {
  for (const bool busy : {false, true}) {
    CMemoryPage page = kPristinePage;
    page.busy = busy;
    const RunRecord run = RunInteractive(page, line, true);
    CheckRefusedRun(run, line, refusal);
    Require(run.result == EXEC_NOT_FOUND);
  }
}

bool SameEffects(const CMemoryPage& a, const CMemoryPage& b) {
  for (std::size_t i = 0; i < a.elements.size(); ++i) {
    const MemoryElement& x = a.elements[i];
    const MemoryElement& y = b.elements[i];
    if (x.clicks != y.clicks || x.selectedIndex != y.selectedIndex || x.value != y.value)
      return false;
  }
  return true;
}

// Nothing found: nothing acted on, the information pane untouched. Found: only that element
// acted on, and only with a message that says so (or one that the field refused after it took
// part of the text); the pane shows it, or the property that a
// property-reading action read (readText).
void CheckEffects(const RunRecord& run, std::optional<int> expected, bool acted,
                  std::string_view message, const std::string* readText) {
  const std::vector<int> actedOn = ActedOn(run.page);
  if (!expected) {
    Require(actedOn.empty() && run.info == kInfoBefore);
    return;
  }
  // A field that cuts the text typed keeps what it took.
  const bool cut = message == kMsgRefused && actedOn == std::vector<int>{*expected};
  Require(cut || actedOn == (acted ? std::vector<int>{*expected} : std::vector<int>{}));
  const std::string info = FormatElementInfo(kPristinePage.elements[*expected].properties);
  Require(run.info == info || (readText != nullptr && run.info == *readText));
}

constexpr std::array<PageStatus, 3> kFailures = {PageStatus::kBusy, PageStatus::kGone,
                                                 PageStatus::kNoDocument};

// The same line once more with one round trip of its normal run failing, which one and how
// chosen by the line itself (so a saved input replays the same run): a busy answer ends the
// command as busy wherever it comes, unless it is the answer to an action, which was sent and is
// done; any other failure never ends it as busy. run gives the result and the message.
template <typename Run>
void CheckFailingRoundTrip(const std::string& line, int roundTrips, int busyResult, Run run) {
  if (roundTrips == 0) return;
  const std::size_t choice = std::hash<std::string>{}(line);
  CMemoryPage page = kPristinePage;
  page.failingCall = static_cast<int>(choice % roundTrips);
  page.failingStatus = kFailures[choice / roundTrips % kFailures.size()];
  const auto [result, message] = run(page);
  const bool busy = page.failingStatus == PageStatus::kBusy;
  if (message == kSent) Require(busy && result != busyResult);
  Require((result == busyResult) == (busy && message != kSent));
}

void CheckInteractive(const std::string& line, const ParsedCommand& parsed) {
  const RunRecord logged = RunInteractive(kPristinePage, line, true);
  const std::string_view message = CheckLogged(logged, line, kInteractiveOutcomes);
  const std::optional<int> expected = ReferenceSearch(parsed, /*trimProperty=*/true);
  Require((message == "Element not found") == !expected);
  Require(logged.result != EXEC_BUSY);
  Require(logged.resultText.empty() || logged.info == logged.resultText);
  const bool acted = std::any_of(kVerbs.begin(), kVerbs.end(), [&](const Verb& verb) {
    return verb.action != PageAction::Kind::kNone && message == verb.interactiveMessage;
  });
  CheckEffects(logged, expected, acted, message, &logged.resultText);

  // Without logging: the same outcome, and no log line anywhere.
  const RunRecord silent = RunInteractive(kPristinePage, line, false);
  Require(silent.result == logged.result && silent.resultText == logged.resultText);
  Require(silent.info == logged.info && SameEffects(silent.page, logged.page));
  Require(silent.logPane == kLogPaneBefore && silent.logFile.empty());

  CMemoryPage busyPage = kPristinePage;
  busyPage.busy = true;
  const RunRecord busy = RunInteractive(busyPage, line, true);
  Require(CheckLogged(busy, line, kInteractiveOutcomes) == "Explorer is busy");
  Require(busy.page.calls == 0 && busy.info == kInfoBefore && busy.resultText.empty());

  CheckFailingRoundTrip(line, logged.page.calls, EXEC_BUSY, [&](const CMemoryPage& page) {
    const RunRecord run = RunInteractive(page, line, true);
    return std::pair(run.result, CheckLogged(run, line, kInteractiveOutcomes));
  });
}

// The rows in use whose level text a queued run changed, set back to kLevelBefore; the rows
// beyond them stay as constructed.
std::vector<int> TakeChangedRows(CTaskTable& tasks) {
  Require(tasks.m_nTaskCount == kBuiltInTaskCount);
  std::vector<int> rows;
  for (int row = 0; row < kMaxTasks; ++row) {
    std::string& level = tasks.m_tasks[row].levelText;
    if (row >= kBuiltInTaskCount) {
      Require(level.empty());
    } else if (level != kLevelBefore) {
      rows.push_back(row);
      level = kLevelBefore;
    }
  }
  return rows;
}

void CheckQueued(const std::string& line, const ParsedCommand& parsed) {
  CTaskTable& tasks = World().tasks;
  const RunRecord run = RunQueued(kPristinePage, line);
  const std::string_view message = CheckLogged(run, line, kQueuedOutcomes);
  const std::vector<int> rows = TakeChangedRows(tasks);
  const std::optional<int> expected = ReferenceSearch(parsed, /*trimProperty=*/false);
  Require((message == "Element not found") == !expected);
  Require(rows.size() <= 1);
  if (!rows.empty())
    Require(message == "Ok" &&
            FindVerb(parsed.action, kQueue) == &VerbOfKind(VerbKind::kUpdateLevel));
  // "Ok" of a click, a selection or a set acts on the element; that of a level update on a row.
  // A property read shows the property, untrimmed, in the information pane.
  const PropertyField* read =
      FindVerb(parsed.action, kQueue) == &VerbOfKind(VerbKind::kReadProperty)
          ? PropertyOfAction(parsed.action)
          : nullptr;
  std::string readText;
  if (expected && read) readText = kPristinePage.elements[*expected].properties.*read->member;
  CheckEffects(run, expected, message == "Ok" && rows.empty(), message, read ? &readText : nullptr);

  CMemoryPage busyPage = kPristinePage;
  busyPage.busy = true;
  const RunRecord busy = RunQueued(busyPage, line);
  Require(CheckLogged(busy, line, kQueuedOutcomes) == "Explorer is busy");
  Require(busy.page.calls == 0 && busy.info == kInfoBefore && TakeChangedRows(tasks).empty());

  CheckFailingRoundTrip(line, run.page.calls, false, [&](const CMemoryPage& page) {
    const RunRecord failing = RunQueued(page, line);
    const std::string_view message = CheckLogged(failing, line, kQueuedOutcomes);
    TakeChangedRows(tasks);
    return std::pair(failing.result, message);
  });
}

// "frame top" alone, busy page or not, makes the top document the one searched, with its message
// and nothing else: the page is asked nothing and the information pane keeps its text.
void CheckFrameTop(const std::string& line) {
  for (const bool busy : {false, true}) {
    CMemoryPage page = kPristinePage;
    page.busy = busy;
    page.framePath = {1, 0};
    const RunRecord interactive = RunInteractive(page, line, true);
    Require(CheckLogged(interactive, line, kInteractiveOutcomes) == "Top frame chosen");
    const RunRecord queued = RunQueued(page, line);
    Require(CheckLogged(queued, line, kQueuedOutcomes) == "Ok");
    for (const RunRecord* run : {&interactive, &queued}) {
      Require(run->page.calls == 0 && run->page.framePath.empty() && run->info == kInfoBefore);
    }
  }
}

}  // namespace

// Taking an offered word only adds to what was typed.
void CheckOffers(const std::string& line) {
  for (const CompletionOffer& offer : CompletionOffers(line)) {
    Require(offer.line.size() > line.size() && offer.line.starts_with(line));
    Require(!offer.word.empty() && offer.line.find(offer.word) != std::string::npos);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const ParsedCommand parsed = ParseCommand(line);
  CheckParsed(line, parsed);
  CheckOffers(line);
  const std::string scriptFilesOnly = ScriptFilesOnlyRefusal(line);
  if (const std::string refusal = Refusal(line, parsed); !refusal.empty()) {
    if (scriptFilesOnly.empty()) {
      CheckRefused(line, refusal);
      return 0;
    }
    // The queue, which no block line reaches from a script file, refuses it as any other line.
    CheckScriptFilesOnly(line, scriptFilesOnly);
    for (const bool busy : {false, true}) {
      CMemoryPage page = kPristinePage;
      page.busy = busy;
      CheckRefusedRun(RunQueued(page, line), line, refusal);
    }
    return 0;
  }
  if (!scriptFilesOnly.empty()) {
    CheckScriptFilesOnly(line, scriptFilesOnly);
    CheckQueued(line, parsed);
    return 0;
  }
  if (TrimBlanks(line) == "frame top") {
    CheckFrameTop(line);
    return 0;
  }
  CheckInteractive(line, parsed);
  CheckQueued(line, parsed);
  return 0;
}
