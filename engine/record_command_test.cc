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
// selection list, text inputs, one class with blanks around it, and a button that the page
// changes.
class CRecordWorld : public CExecutorWorld {
 public:
  CRecordWorld() {
    page.Add({{"tagName", "BUTTON"}, {"className", "btn"}, {"innerText", "First"}});
    page.Add({{"tagName", "BUTTON"}, {"className", "btn"}, {"innerText", "Second"}});
    page.Add({{"tagName", "SELECT"}, {"id", "city"}}, ElementKind::kSelect);
    page.Add({{"tagName", "INPUT"}, {"id", "name"}}, ElementKind::kInput);
    page.Add({{"tagName", "INPUT"}, {"className", "note"}}, ElementKind::kInput);
    page.Add({{"tagName", "DIV"}, {"className", " padded "}, {"innerText", "x"}});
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

  static ElementState Chosen(long index) { return {ElementState::Kind::kSelect, index, {}, {}}; }
  static ElementState Typed(std::string value) {
    return {ElementState::Kind::kTextInput, 0, std::move(value), {}};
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
      {6, "click element2 that className have btn"},
      // A selection list's click records nothing: its choice is recorded as such.
      {2, std::nullopt},
  };
  for (const Case& c : cases) {
    CRecordWorld world;
    world.page.elementAtPoint = c.element;
    const std::optional<std::string> line =
        RecordUserChanges(world.page, world.page, ViewPoint{10, 20}, true).clicked;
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
      RecordUserChanges(world.page, world.page, ViewPoint{10, 20}, true);
  const Lines expected{"select 3 element that id = city", "set element = [ 张 三 ] that id = name",
                       "set element = [a]b] that className = note"};
  EXPECT_EQ(recorded.lines, expected);
  EXPECT_EQ(recorded.unwritten, 0);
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
  EXPECT_TRUE(RecordUserChanges(world.page, world.page, std::nullopt).lines.empty());
  world.page.elementAtPoint = 3;  // a press in the field itself keeps the focus there
  EXPECT_TRUE(RecordUserChanges(world.page, world.page, ViewPoint{10, 20}).lines.empty());
  EXPECT_TRUE(world.page.typing.has_value());
}

TEST(RecordCommandTest, ChangesThatNoLineCanNameAreCountedAndPassedOver) {
  CRecordWorld world;
  world.page.userChanges.push_back(
      {3, CRecordWorld::Typed("a that b")});                        // " that " ends the action
  world.page.userChanges.push_back({99, CRecordWorld::Chosen(1)});  // its element is gone
  world.page.userChanges.push_back({2, CRecordWorld::Chosen(0)});
  const RecordedChanges recorded = RecordUserChanges(world.page, world.page, std::nullopt);
  EXPECT_EQ(recorded.lines, Lines{"select 0 element that id = city"});
  EXPECT_EQ(recorded.unwritten, 2);
  EXPECT_TRUE(world.page.userChanges.empty());
}

TEST(RecordCommandTest, ABusyPageKeepsItsChanges) {
  CRecordWorld world;
  world.page.userChanges.push_back({2, CRecordWorld::Chosen(1)});
  world.page.busy = true;
  EXPECT_TRUE(RecordUserChanges(world.page, world.page, std::nullopt).lines.empty());
  EXPECT_FALSE(RecordUserChanges(world.page, world.page, ViewPoint{10, 20}, true).clicked);
  world.page.busy = false;
  EXPECT_EQ(RecordUserChanges(world.page, world.page, std::nullopt).lines,
            Lines{"select 1 element that id = city"});
}

}  // namespace
