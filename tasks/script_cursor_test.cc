#include "tasks/script_cursor.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/run_queued_command.h"
#include "tasks/task_table.h"
#include "testing/executor_world.h"
#include "testing/script_program_file.h"

namespace {

// Runs passes of a script file over the in-memory page as the queue runs its lines: each action
// of the cursor in turn, through the queued executor or the page's search, with the log lines
// they leave and the outcome that each line counts with. A click on a "todo" element makes it
// "done", as a page would.
class CScriptPass {
 public:
  explicit CScriptPass(const std::string& text) : m_read(ReadScriptProgramFile(m_dir, text)) {
    m_tasks.AddBuiltInTasks();
    world.page.Add({{"id", "count"}, {"innerText", "4 items left"}});
    world.page.Add({{"id", "t1"}, {"className", "todo"}});
    world.page.Add({{"id", "t2"}, {"className", "todo"}});
    world.page.Add({{"id", "gold"}, {"innerText", "120"}});
    world.page.Add({{"id", "field"}}, ElementKind::kInput);
    if (m_read.program) cursor.emplace(*m_read.program);
  }

  // Runs the actions of the cursor until its end, or at most actions of them.
  void Run(int actions = -1) {
    for (; actions != 0 && Step(); --actions) {
    }
  }

  // Runs the action at the cursor; false at the end of the pass.
  bool Step() {
    const ScriptAction action = cursor->Next();
    if (action.kind == ScriptAction::Kind::kEnd) return false;
    if (action.kind != ScriptAction::Kind::kEcho) handedOut.insert(action.line);
    const ScriptOutcome outcome = Outcome(action);
    if (onOutcome) onOutcome();
    const ScriptVerdict verdict = cursor->OnOutcome(outcome);
    if (!verdict.message.empty()) world.log.WriteLog(verdict.message);
    if (verdict.outcome == LineOutcome::kBusy) return true;
    counted += (counted.empty() ? "" : " ") + action.source.substr(m_read.path.size() + 1);
    if (verdict.outcome != LineOutcome::kDone) counted += "!";
    return true;
  }

  // The messages logged, each ending with "/".
  std::string Logged() const {
    std::string logged;
    for (const std::string& message : world.Logged()) logged += message + "/";
    return logged;
  }

  // The error of the file's reading, its path left out.
  std::string Error() const { return m_read.error; }
  const std::string& Path() const { return m_read.path; }

 private:
  ScriptOutcome Outcome(const ScriptAction& action) {
    const CVariables variables = cursor->VariablesWith(secrets);
    ScriptOutcome outcome{LineOutcome::kDone};
    if (action.kind == ScriptAction::Kind::kRun) {
      const QueueSeams seams{nullptr, &variables, [&](std::string_view, const std::string& text) {
                               outcome.read = text;
                             }};
      outcome.outcome = RunQueuedCommand(world.ctx, m_tasks, action.line, seams);
      MarkClickedDone();
    } else if (action.kind == ScriptAction::Kind::kCheck) {
      world.log.WriteLog(action.line);
      ConditionAnswer answer =
          FindScriptCondition(world.ctx, action.line, &variables, action.explainMiss);
      outcome.outcome = answer.outcome;
      outcome.firstAlone = std::move(answer.firstAlone);
    } else {
      world.log.WriteLog(action.line);
    }
    return outcome;
  }

  void MarkClickedDone() {
    for (MemoryElement& element : world.page.elements) {
      if (element.clicks > 0 && element.properties.className == "todo")
        element.properties.className = "done";
    }
  }

  CTempDir m_dir;
  ScriptFileRead m_read;
  CTaskTable m_tasks;

 public:
  CExecutorWorld world;
  CVariables secrets;
  std::optional<CScriptCursor> cursor;
  std::function<void()> onOutcome;  // between an action and its outcome's report
  std::string counted;              // the line of each line counted, "!" after one not done
  std::set<std::string> handedOut;  // the lines that went to the executor or the search
};

// Each pass of a script: the lines counted, in their order (a line counted once for each time it
// ran, "!" after one not done), and what it logs of its own (echo, assert, the search's
// messages), the lines it runs left out.
TEST(ScriptCursor, RunsTheBlocksOverThePage) {
  const struct {
    std::string name, text, counted;
    std::vector<std::string> echoed;  // the log's messages that are not lines run or "Ok"
  } cases[] = {
      {"nested repeats, the innermost pass as i",
       "repeat 2\n  echo outer ${i}\n  repeat 3\n    echo inner ${i}\n  end\n  echo back ${i}\n"
       "end\necho after ${i}\n",
       "2 4 4 4 6 2 4 4 4 6 8",
       {"outer 1", "inner 1", "inner 2", "inner 3", "back 1", "outer 2", "inner 1", "inner 2",
        "inner 3", "back 2", "after ${i}"}},
      {"if found runs its branch",
       "if that id = gold\necho yes\nelse\necho no\nend\necho after\n",
       "1 2 6",
       {"yes", "after"}},
      {"if not found runs the else",
       "if that id = none\necho yes\nelse\n\necho no\nend\n",
       "1 5",
       {"no"}},
      {"if not, and no else", "if not that id = none\necho absent\nend\n", "1 2", {"absent"}},
      {"the ordinal counts in the search",
       "if element2 that className = todo\necho third\nend\n",
       "1",
       {}},
      {"if in a repeat, with i in the conditions",
       "repeat 3\nif that id = t${i}\necho found ${i}\nelse\necho none ${i}\nend\nend\n",
       "2 3 2 3 2 5",
       {"found 1", "found 2", "none 3"}},
      {"conditions that cannot be read run no branch",
       "if that id ~ x\necho then\nelse\necho else\nend\necho after\n",
       "1! 6",
       {"Bad condition: id ~ x", "after"}},
      {"while clicks the rows away",
       "while that className = todo\n  click element that className = todo\nend\necho ${i}\n",
       "1 2 1 2 1 4",
       {"${i}"}},
      {"while not, and i inside it",
       "while not that className = done\n  echo ${i}\n  click element that className = todo\nend\n",
       "1 2 3 1",
       {"1"}},
      {"store, then its variable in a line, a condition and an echo",
       "store innerText element that id = gold as gold\nset element = [${gold} more] that id = "
       "field\nif that innerText = ${gold}\necho gold ${gold}\nend\n",
       "1 2 3 4",
       {"gold 120"}},
      {"a store that finds nothing makes no variable",
       "store innerText element that id = none as x\necho [${x}]\n",
       "1! 2",
       {"Element not found", "[${x}]"}},
      {"assert met", "assert that id = count AND innerText = 4 items left\n", "1", {}},
      {"assert failed names what the element holds",
       "assert that id = count AND innerText = 3 items left AND innerText no 4 AND title = x\n",
       "1!",
       {"Assertion failed: id = count AND innerText = 3 items left AND innerText no 4 AND title "
        "= x; id = count has innerText \"4 items left\", title \"\""}},
      {"assert failed, the first condition finding nothing",
       "assert that id = none AND innerText = 3\n",
       "1!",
       {"Assertion failed: id = none AND innerText = 3"}},
      {"assert of one condition", "assert that id = none\n", "1!", {"Assertion failed: id = none"}},
      {"assert that cannot be read", "assert that id ~ x\n", "1!", {"Bad condition: id ~ x"}},
      {"stop ends the pass inside the loops",
       "repeat 5\n  if not that id = t${i}\n    stop\n  end\n  echo ${i}\nend\necho never\n",
       "2 5 2 5 2",
       {"1", "2"}},
      {"empty repeats are passed over",
       "repeat 100000\nrepeat 100000\nend\nend\necho after\n",
       "5",
       {"after"}},
      {"a file without block lines",
       "click element that id = t1\n\n# note\nclick element that "
       "id = none\n",
       "1 4!",
       {"Element not found"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CScriptPass pass(c.text);
    ASSERT_TRUE(pass.cursor) << pass.Error();
    pass.Run();
    EXPECT_EQ(pass.counted, c.counted);
    std::vector<std::string> echoed;
    for (const std::string& message : pass.world.Logged()) {
      if (message != "Ok" && !pass.handedOut.contains(message)) echoed.push_back(message);
    }
    EXPECT_EQ(echoed, c.echoed) << pass.Logged();
  }
}

}  // namespace

namespace {

// A while loop stops after its last pass as not done, each time it is entered, and the script
// goes on after it.
TEST(ScriptCursor, AWhileLoopEndsAtItsLimitEachTimeItIsEntered) {
  CScriptPass pass("repeat 2\n  while that id = gold\n  end\nend\necho after\n");
  ASSERT_TRUE(pass.cursor) << pass.Error();
  pass.Run();
  std::string entry;
  for (int check = 0; check < CScriptCursor::kMaxWhilePasses; ++check) entry += "2 ";
  EXPECT_EQ(pass.counted, entry + "2! " + entry + "2! 5");
  const std::string limit = "Loop limit reached at " + pass.Path() +
                            ":2: " + std::to_string(CScriptCursor::kMaxWhilePasses) + " passes";
  std::vector<std::string> logged = pass.world.Logged();
  std::erase(logged, "while that id = gold");
  EXPECT_EQ(logged, (std::vector<std::string>{limit, limit, "after"}));
}

// A cleared queue stops the cursor inside its loops: the line that was under way still reports,
// and no line comes after it.
TEST(ScriptCursor, StopEndsThePassInsideALoop) {
  CScriptPass pass(
      "repeat 100000\n  while that id = gold\n    click element that id = t1\n"
      "  end\nend\necho never\n");
  ASSERT_TRUE(pass.cursor) << pass.Error();
  pass.Run(5);
  pass.onOutcome = [&] { pass.cursor->Stop(); };
  pass.Run();
  EXPECT_EQ(pass.counted, "2 3 2 3 2 3");
  EXPECT_EQ(pass.world.page.elements[1].clicks, 3);
  EXPECT_EQ(pass.cursor->Next().kind, ScriptAction::Kind::kEnd);
}

// A timeout line is handed out with its seconds, for the queue; it counts as a line done.
TEST(ScriptCursor, ATimeoutLineGivesItsSeconds) {
  CScriptPass pass("timeout 5\nclick element that id = t1\ntimeout 0\n");
  ASSERT_TRUE(pass.cursor) << pass.Error();
  const ScriptAction action = pass.cursor->Next();
  EXPECT_EQ(action.kind, ScriptAction::Kind::kTimeout);
  EXPECT_EQ(action.seconds, 5);
  EXPECT_EQ(action.line, "timeout 5");
  pass.Run();
  EXPECT_EQ(pass.counted, "1 2 3");
}

// A busy page leaves the cursor where it is: the same line comes again, and is counted once.
TEST(ScriptCursor, ABusyPageGivesTheSameActionAgain) {
  for (const std::string text : {"if that id = gold\necho yes\nend\n",
                                 "click element that id = "
                                 "t1\necho yes\n"}) {
    SCOPED_TRACE(text);
    CScriptPass pass(text);
    ASSERT_TRUE(pass.cursor) << pass.Error();
    pass.world.page.busy = true;
    pass.Run(2);
    EXPECT_EQ(pass.counted, "");
    pass.world.page.busy = false;
    pass.Run();
    EXPECT_EQ(pass.counted, "1 2");
  }
}

// The variables of a line are put in once: a stored text that holds a secret's "${NAME}" stays
// that text, and the secret never reaches the page through it; the log shows no secret.
TEST(ScriptCursor, AStoredTextIsNeverReadForVariables) {
  CScriptPass pass(
      "store innerText element that id = gold as trap\n"
      "set element = [${trap} ${pw}] that id = field\n"
      "echo ${trap} ${pw}\n");
  ASSERT_TRUE(pass.cursor) << pass.Error();
  pass.secrets.Set("pw", "s3cret");
  pass.world.page.elements[3].properties.innerText = "${pw}";
  pass.Run();
  EXPECT_EQ(pass.counted, "1 2 3");
  EXPECT_EQ(pass.world.page.elements[4].value, "${pw} s3cret");
  EXPECT_EQ(pass.Logged().find("s3cret"), std::string::npos) << pass.Logged();
  EXPECT_EQ(pass.world.Logged().back(), "${pw} ${pw}");
}

}  // namespace
