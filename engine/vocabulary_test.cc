#include "engine/vocabulary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/run_queued_command.h"
#include "testing/memory_log.h"
#include "testing/memory_page.h"
#include "testing/memory_panes.h"

namespace {

// The verb an action names in each context; nullopt: none.
struct VerbCase {
  std::string action;
  std::optional<VerbKind> commandLine, queue, queueRunner;
};

// One row of levels, which records what it is given.
class COneLevelRow : public ILevelRows {
 public:
  int LevelRowCount() const override { return 1; }
  void SetLevelText(int, std::string level) override { recorded.push_back(std::move(level)); }

  std::vector<std::string> recorded;
};

std::optional<VerbKind> KindOf(const Verb* verb) {
  if (verb == nullptr) return std::nullopt;
  return verb->kind;
}

// A word is matched whole: the word, the word and a blank, or, for a numbered word, the word and
// a number; a property read takes a property name as the whole first word.
TEST(Vocabulary, MatchesWholeWordsOnly) {
  constexpr auto kClick = VerbKind::kClick, kSelect = VerbKind::kSelect, kSet = VerbKind::kSet,
                 kRead = VerbKind::kReadProperty, kLevel = VerbKind::kUpdateLevel,
                 kWait = VerbKind::kWait, kUntil = VerbKind::kWaitUntil;
  const VerbCase cases[] = {
      {"click element", kClick, kClick, {}},
      {"click element2", kClick, kClick, {}},
      {"click element 2", kClick, kClick, {}},
      {"click elements", {}, {}, {}},
      {"click element-1", kClick, kClick, {}},
      {"click element+2", kClick, kClick, {}},
      {"click element-", {}, {}, {}},
      {"click", {}, {}, {}},
      {"Click element", {}, {}, {}},
      {"select 2 element", kSelect, kSelect, {}},
      {"select element", kSelect, kSelect, {}},
      {"select", {}, {}, {}},
      {"select2 element", {}, {}, {}},
      {"selection 2", {}, {}, {}},
      {"set element = x", kSet, kSet, {}},
      {"set", {}, {}, {}},
      {"settle element = x", {}, {}, {}},
      {"innerText", kRead, kRead, {}},
      {"innerText element", kRead, kRead, {}},
      {"outerHTML x y", kRead, kRead, {}},
      {"innerTextual", {}, {}, {}},
      {"classNameOf", {}, {}, {}},
      {"idle", {}, {}, {}},
      {"id", kRead, kRead, {}},
      {"update level 3", {}, kLevel, {}},
      {"update level3", {}, kLevel, {}},
      {"update level", {}, kLevel, {}},
      {"update levels 3", {}, {}, {}},
      {"wait", {}, {}, kWait},
      {"wait 5", {}, {}, kWait},
      {"wait until", {}, {}, kUntil},
      {"wait untilnow", {}, {}, kWait},
      {"waiter", {}, {}, {}},
      {"", {}, {}, {}},
  };
  for (const VerbCase& c : cases) {
    SCOPED_TRACE("action '" + c.action + "'");
    EXPECT_EQ(KindOf(FindVerb(c.action, kCommandLine)), c.commandLine);
    EXPECT_EQ(KindOf(FindVerb(c.action, kQueue)), c.queue);
    EXPECT_EQ(KindOf(FindVerb(c.action, kQueueRunner)), c.queueRunner);
  }
}

// A line whose action only begins like a verb or a property name acts on nothing and reads
// nothing, in the queue as on the command line.
TEST(Vocabulary, AWordThatOnlyBeginsLikeAVerbIsNoMotion) {
  for (const std::string action : {"click elements", "idle", "innerTextual", "selection 1",
                                   "settle element = x", "update levels 0"}) {
    SCOPED_TRACE(action);
    CMemoryPage page;
    page.Add({{"id", "target"}, {"title", "lv 9"}});
    CMemoryPanes panes;
    CMemoryLog log;
    CommandContext ctx{page, panes, log};
    COneLevelRow levels;
    std::string result;
    const std::string line = action + " that id = target";
    EXPECT_EQ(ExecuteCommand(ctx, line, result, true), EXEC_DONE);
    EXPECT_EQ(RunQueuedCommand(ctx, levels, line), LineOutcome::kOther);
    EXPECT_EQ(log.lines, (std::vector<std::string>{line, "No motion", line, "No motion"}));
    EXPECT_EQ(page.elements[0].clicks, 0);
    EXPECT_FALSE(page.elements[0].value);
    EXPECT_FALSE(page.elements[0].selectedIndex);
    EXPECT_TRUE(levels.recorded.empty());
    EXPECT_TRUE(result.empty());
  }
}

}  // namespace
