#include "engine/record_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/parse_command.h"
#include "engine/run_queued_command.h"
#include "engine/vocabulary.h"
#include "tasks/task_table.h"
#include "testing/executor_world.h"

namespace {

using Lines = std::vector<std::string>;

// A page like a game's form: buttons that share a class and are told apart by their text, a
// selection list, text inputs, one class with blanks around it, a text area, an editable element
// and a button that the page changes.
class CRecordWorld : public CExecutorWorld {
 public:
  CRecordWorld() {
    page.Add({{"tagName", "BUTTON"}, {"className", "btn"}, {"innerText", "First"}});
    page.Add({{"tagName", "BUTTON"}, {"className", "btn"}, {"innerText", "Second"}});
    page.Add({{"tagName", "SELECT"}, {"id", "city"}}, ElementKind::kSelect);
    page.Add({{"tagName", "INPUT"}, {"id", "name"}}, ElementKind::kInput);
    page.Add({{"tagName", "INPUT"}, {"className", "note"}}, ElementKind::kInput);
    page.Add({{"tagName", "DIV"}, {"className", " padded "}, {"innerText", "x"}});
    page.Add({{"tagName", "TEXTAREA"}, {"id", "letter"}}, ElementKind::kTextArea);
    page.Add({{"tagName", "DIV"}, {"id", "pad"}}, ElementKind::kEditable);
    // Lit while the pointer is over it, with a text that the page keeps changing.
    page.Add({{"tagName", "BUTTON"}, {"className", "btn lit"}, {"innerText", "Wait"}}).changes = {
        {"innerText", "outerText"}, {"lit"}};
  }

  // Runs the lines as the queue of a fresh copy of the page does, which then shows what they did.
  void Replay(const Lines& lines) {
    for (MemoryElement& element : page.elements) {
      MemoryElement fresh;
      fresh.properties = element.properties;
      fresh.kind = element.kind;
      element = fresh;
    }
    CTaskTable tasks;
    for (const std::string& line : lines) RunQueuedCommand(ctx, tasks, line);
  }

  RecordingFrame frame;  // where a replay of the lines recorded so far searches

  static ElementState Chosen(long index) { return {ElementState::Kind::kSelect, index, {}, {}}; }
  static ElementState Typed(std::string value) {
    return {ElementState::Kind::kTextInput, 0, std::move(value), {}};
  }
  static ElementState Filled(std::string value) {
    return {ElementState::Kind::kFillField, 0, std::move(value), {}};
  }
};

TEST(RecordCommandTest, AClickNamesTheElementForTheQueuesSearch) {
  struct Case {
    int element;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {1, "click element that className = btn AND innerText = Second"},
      {3, "click element that id = name"},
      // The queue does not trim the class, so "=" with the trimmed value would miss it.
      {5, "click element that className have padded"},
      // Neither the class that came with the pointer nor the changing text is tested.
      {8, "click element2 that className have btn"},
      // A selection list's click records nothing: its choice is recorded as such.
      {2, std::nullopt},
  };
  for (const Case& c : cases) {
    CRecordWorld world;
    world.page.elementAtPoint = c.element;
    const std::optional<std::string> line =
        RecordUserChanges(world.page, world.page, world.frame, ViewPoint{10, 20}, true).clicked;
    EXPECT_EQ(line, c.expected) << c.element;
    if (!line) continue;
    world.Replay({*line});
    EXPECT_EQ(world.page.elements[c.element].clicks, 1) << *line;
  }
}

TEST(RecordCommandTest, ChangesComeOldestFirstAndTheFieldInFocusLast) {
  CRecordWorld world;
  world.page.userChanges.push_back({2, CRecordWorld::Chosen(3)});
  world.page.userChanges.push_back({3, CRecordWorld::Typed(" 张 三 ")});
  world.page.typing = {{4, CRecordWorld::Typed("a]b")}};
  world.page.elementAtPoint = 1;

  // One call takes the changes and the pressed element; each line then ranks its form.
  const RecordedChanges recorded =
      RecordUserChanges(world.page, world.page, world.frame, ViewPoint{10, 20}, true);
  const Lines expected{"select 3 element that id = city", "set element = [ 张 三 ] that id = name",
                       "set element = [a]b] that className = note"};
  EXPECT_EQ(recorded.lines, expected);
  EXPECT_TRUE(recorded.notRecorded.empty());
  EXPECT_EQ(recorded.clicked, "click element that className = btn AND innerText = Second");
  EXPECT_EQ(world.page.beginCalls, 1);
  EXPECT_EQ(world.page.calls - world.page.rankCalls - world.page.readAllCalls, 1);
  for (const std::string& line : recorded.lines)
    EXPECT_NE(FindVerb(ParseCommand(line).action, kRecorder), nullptr) << line;

  world.Replay(recorded.lines);
  EXPECT_EQ(world.page.elements[2].selectedIndex, 3);
  EXPECT_EQ(world.page.elements[3].value, " 张 三 ");
  EXPECT_EQ(world.page.elements[4].value, "a]b");
  EXPECT_EQ(world.Logged(), (Lines{expected[0], "Ok", expected[1], "Ok", expected[2], "Ok"}));
}

TEST(RecordCommandTest, TheFieldInFocusWaitsForItsChangeWithoutAPressAwayFromIt) {
  CRecordWorld world;
  world.page.typing = {{3, CRecordWorld::Typed("still typing")}};
  EXPECT_TRUE(RecordUserChanges(world.page, world.page, world.frame, std::nullopt).lines.empty());
  world.page.elementAtPoint = 3;  // a press in the field itself keeps the focus there
  EXPECT_TRUE(
      RecordUserChanges(world.page, world.page, world.frame, ViewPoint{10, 20}).lines.empty());
  EXPECT_TRUE(world.page.typing.has_value());
}

TEST(RecordCommandTest, ChangesThatNoLineCanNameAreToldAndPassedOver) {
  CRecordWorld world;
  world.page.userChanges.push_back(
      {3, CRecordWorld::Typed("a that b")});                        // " that " ends the action
  world.page.userChanges.push_back({99, CRecordWorld::Chosen(1)});  // its element is gone
  world.page.userChanges.push_back({2, CRecordWorld::Chosen(0)});
  world.page.userChanges.push_back({6, CRecordWorld::Filled("two\nlines")});
  world.page.userChanges.push_back({-1, {}, "a drag"});  // what the page saw the user do
  const RecordedChanges recorded =
      RecordUserChanges(world.page, world.page, world.frame, std::nullopt);
  EXPECT_EQ(recorded.lines, Lines{"select 0 element that id = city"});
  EXPECT_EQ(recorded.notRecorded, (Lines{"a text holding \" that \"", "the element is gone",
                                         "a text with a line break", "a drag"}));
  EXPECT_TRUE(world.page.userChanges.empty());
}

TEST(RecordCommandTest, ABusyPageKeepsItsChanges) {
  CRecordWorld world;
  world.page.userChanges.push_back({2, CRecordWorld::Chosen(1)});
  world.page.busy = true;
  EXPECT_TRUE(RecordUserChanges(world.page, world.page, world.frame, std::nullopt).lines.empty());
  const RecordedChanges pressed =
      RecordUserChanges(world.page, world.page, world.frame, ViewPoint{10, 20}, true);
  EXPECT_FALSE(pressed.clicked);
  EXPECT_EQ(pressed.notRecorded, Lines{"the page is still loading"});
  world.page.busy = false;
  EXPECT_EQ(RecordUserChanges(world.page, world.page, world.frame, std::nullopt).lines,
            Lines{"select 1 element that id = city"});
}

// Enter and Tab in a field come after the field's text, as "press" lines on the focused element;
// a text area's and an editable element's text as "fill". The replay types and presses the same.
TEST(RecordCommandTest, KeysInAFieldComeAfterItsText) {
  struct Case {
    std::optional<CMemoryPage::UserChange> typing;  // the focused field's text, not reported yet
    std::optional<int> focused;
    std::string key;
    Lines lines;
    Lines notRecorded;
  };
  const Case cases[] = {
      {CMemoryPage::UserChange{3, CRecordWorld::Typed("张三")},
       3,
       "Tab",
       {"set element = [张三] that id = name", "press Tab element that id = name"},
       {}},
      {CMemoryPage::UserChange{6, CRecordWorld::Filled("今晚出兵")},
       6,
       "Enter",
       {"fill element = [今晚出兵] that id = letter", "press Enter element that id = letter"},
       {}},
      {CMemoryPage::UserChange{7, CRecordWorld::Filled("记")},
       7,
       "Tab",
       {"fill element = [记] that id = pad", "press Tab element that id = pad"},
       {}},
      {std::nullopt,
       1,
       "Enter",
       {"press Enter element that className = btn AND innerText = Second"},
       {}},
      {std::nullopt, std::nullopt, "Enter", {}, {"key Enter with no element focused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CRecordWorld world;
    world.page.typing = c.typing;
    world.page.focusedElement = c.focused;
    world.page.elementAtPoint = 0;  // a key has no point: the element there plays no part
    const RecordedChanges recorded =
        RecordUserChanges(world.page, world.page, world.frame, ViewPoint{-1, -1}, false, c.key);
    EXPECT_EQ(recorded.lines, c.lines);
    EXPECT_EQ(recorded.notRecorded, c.notRecorded);
    EXPECT_FALSE(recorded.clicked);

    world.Replay(recorded.lines);
    if (c.typing) {
      EXPECT_EQ(world.page.elements[c.typing->element].value, c.typing->change.value);
    }
    EXPECT_EQ(world.page.keysPressed, c.lines.empty() ? Lines{} : Lines{c.key});
  }
}

// The lines as the recorder writes them: the click's last.
Lines Written(const RecordedChanges& recorded) {
  Lines lines = recorded.lines;
  if (recorded.clicked) lines.push_back(*recorded.clicked);
  return lines;
}

// A page with frames: a button of the top document, two iframes, and in the second a button, a
// field and an iframe with a button, a list and a field of its own.
class CFramedRecordWorld : public CRecordWorld {
 public:
  CFramedRecordWorld() {
    page.elements.clear();
    const std::vector<FrameStep> second{{1, "IFRAME", 1}};
    const std::vector<FrameStep> nested{second[0], {0, "IFRAME", 0}};
    page.Add({{"tagName", "BUTTON"}, {"id", "top-btn"}});
    page.Add({{"tagName", "IFRAME"}}, ElementKind::kFrame).frameIndex = 0;
    page.Add({{"tagName", "IFRAME"}}, ElementKind::kFrame).frameIndex = 1;
    page.Add({{"tagName", "BUTTON"}, {"id", "inner-btn"}}).frames = second;
    page.Add({{"tagName", "INPUT"}, {"id", "inner-name"}}, ElementKind::kInput).frames = second;
    page.Add({{"tagName", "BUTTON"}, {"id", "deep-btn"}}).frames = nested;
    page.Add({{"tagName", "SELECT"}, {"id", "deep-list"}}, ElementKind::kSelect).frames = nested;
    page.Add({{"tagName", "INPUT"}, {"id", "deep-name"}}, ElementKind::kInput).frames = nested;
  }
};

// Each action of a recording, in its order, on the elements of CFramedRecordWorld: a line for an
// element of another frame than the one where the lines before leave a replay comes after the
// frame lines that lead there, and a load of the top document takes the replay back to the top.
TEST(RecordCommandTest, LinesInAnotherFrameComeAfterTheFrameLinesThatLeadThere) {
  struct Step {
    const char* what;
    std::vector<CMemoryPage::UserChange> changes;
    std::optional<CMemoryPage::UserChange> typing;
    std::optional<int> click;  // the element pressed
    std::optional<int> enter;  // the element focused when Enter is pressed
    bool topLoads;
    Lines lines;  // with the click's last
    Lines notRecorded = {};
  };
  const Step steps[] = {
      {"a click in the top document", {}, {}, 0, {}, false, {"click element that id = top-btn"}},
      {"typing in a frame, then a click there",
       {},
       CMemoryPage::UserChange{4, CRecordWorld::Typed("张三")},
       3,
       {},
       false,
       {"frame1 that tagName = IFRAME", "set element = [张三] that id = inner-name",
        "click element that id = inner-btn"}},
      {"a choice in the frame inside it",
       {{6, CRecordWorld::Chosen(2)}},
       {},
       {},
       {},
       false,
       {"frame that tagName = IFRAME", "select 2 element that id = deep-list"}},
      {"Enter in the same frame", {}, {}, {}, 5, false, {"press Enter element that id = deep-btn"}},
      {"a click back in the top document",
       {},
       {},
       0,
       {},
       false,
       {"frame top", "click element that id = top-btn"}},
      {"a click two frames down",
       {},
       {},
       5,
       {},
       false,
       {"frame1 that tagName = IFRAME", "frame that tagName = IFRAME",
        "click element that id = deep-btn"}},
      {"a load of the top document, then a click in the first frame down",
       {},
       {},
       3,
       {},
       true,
       {"frame1 that tagName = IFRAME", "click element that id = inner-btn"}},
      {"a text that no line carries leads nowhere",
       {{7, CRecordWorld::Typed("a that b")}},
       {},
       3,
       {},
       false,
       {"click element that id = inner-btn"},
       {"a text holding \" that \""}},
      {"changes of two frames, each after its own frame lines",
       {{7, CRecordWorld::Typed("李四")}, {4, CRecordWorld::Typed("王五")}},
       {},
       0,
       {},
       false,
       {"frame that tagName = IFRAME", "set element = [李四] that id = deep-name", "frame top",
        "frame1 that tagName = IFRAME", "set element = [王五] that id = inner-name", "frame top",
        "click element that id = top-btn"}},
  };
  CFramedRecordWorld world;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    world.page.userChanges.assign(step.changes.begin(), step.changes.end());
    world.page.typing = step.typing;
    if (step.topLoads) ++world.page.topDocumentLoads;
    world.page.elementAtPoint = step.click;
    world.page.focusedElement = step.enter;
    const RecordedChanges recorded =
        step.enter ? RecordUserChanges(world.page, world.page, world.frame, ViewPoint{-1, -1},
                                       false, "Enter")
        : step.click
            ? RecordUserChanges(world.page, world.page, world.frame, ViewPoint{10, 20}, true)
            : RecordUserChanges(world.page, world.page, world.frame, std::nullopt);
    EXPECT_EQ(Written(recorded), step.lines);
    EXPECT_EQ(recorded.notRecorded, step.notRecorded);
  }
}

// A recording that follows the lines of an earlier one in its file does not know where those
// leave a replay: its first line comes after "frame top", and the lines after it as usual.
TEST(RecordCommandTest, ARecordingAfterEarlierLinesStartsWithFrameTop) {
  struct Case {
    int clicked;
    Lines lines;
  };
  const Case cases[] = {
      {0, {"frame top", "click element that id = top-btn"}},
      {5,
       {"frame top", "frame1 that tagName = IFRAME", "frame that tagName = IFRAME",
        "click element that id = deep-btn"}},
  };
  for (const Case& c : cases) {
    CFramedRecordWorld world;
    world.frame.known = false;
    for (const Lines& expected : {c.lines, Lines{c.lines.back()}}) {
      world.page.elementAtPoint = c.clicked;
      const RecordedChanges recorded =
          RecordUserChanges(world.page, world.page, world.frame, ViewPoint{10, 20}, true);
      EXPECT_EQ(Written(recorded), expected);
    }
  }
}

}  // namespace
