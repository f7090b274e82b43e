#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/line_outcome.h"
#include "engine/script_variables.h"
#include "engine/vocabulary.h"
#include "tasks/script_program.h"

// Steps through one pass of a script program, one action at a time: Next() gives the action at
// the cursor, the same one until OnOutcome() hears how it ended; the block lines that need
// nothing of the page (repeat, else, end, stop) are taken on the way. Each action is one line of
// the queue, counted with the outcome of its verdict.

// What the cursor asks for next.
struct ScriptAction {
  enum class Kind {
    kRun,      // line goes to the queued executor
    kCheck,    // the page searches line's conditions (FindScriptCondition)
    kEcho,     // line goes to the log
    kTimeout,  // from now on the queue searches again for seconds for an element not found
    kEnd,      // the pass has ended: nothing more to do
  };
  Kind kind = Kind::kEnd;
  // kRun and kCheck: as written, the executor puts the variables in (VariablesWith); kEcho: the
  // text with the script's own variables put in (the log conceals the secrets).
  std::string line;
  std::string source;        // "FILE:LINE" of the step
  bool explainMiss = false;  // kCheck: the answer of a miss should tell what the element holds
  int seconds = 0;           // kTimeout
};

// How an action ended, as the executor or the page told it.
struct ScriptOutcome {
  LineOutcome outcome;
  // kRun of a store: the text that the read gave (the executor's onRead).
  std::string read = {};
  // kCheck: the element that the first condition alone finds (ConditionAnswer::firstAlone).
  std::optional<ElementProperties> firstAlone = {};
};

// What the cursor makes of an outcome: how the line counts, and a message to log after it (empty:
// none).
struct ScriptVerdict {
  LineOutcome outcome;
  std::string message;
};

class CScriptCursor {
 public:
  static constexpr int kMaxWhilePasses = 10000;

  explicit CScriptCursor(ScriptProgram program) : m_program(std::move(program)) {}

  // The action at the cursor; kEnd once the pass has ended or was stopped.
  ScriptAction Next();
  // How the action that Next() gave ended. kBusy leaves the cursor where it is, to give the same
  // action again. An outcome heard after Stop() is judged, and the cursor stays stopped.
  ScriptVerdict OnOutcome(const ScriptOutcome& outcome);
  // Ends the pass: the queue was cleared. The action under way may still report.
  void Stop() { m_stopped = true; }

  // secrets with the script's own variables added: the pass number of the innermost loop as
  // "${i}" and each name stored.
  CVariables VariablesWith(const CVariables& secrets) const;

 private:
  // A loop under way: its opening step and its pass, from 1.
  struct Loop {
    int opener;
    int pass;
  };

  const ScriptStep* Current() const;
  void TakeBlockSteps();
  void TakeEnd(const ScriptStep& end);
  ScriptVerdict JudgeRun(const ScriptStep& step, const ScriptOutcome& outcome);
  ScriptVerdict JudgeIf(const ScriptStep& step, const ScriptOutcome& outcome);
  ScriptVerdict JudgeWhile(const ScriptStep& step, const ScriptOutcome& outcome);
  ScriptVerdict JudgeAssert(const ScriptStep& step, const ScriptOutcome& outcome);
  bool InsideLoopOf(int opener) const;
  void LeaveWhile(const ScriptStep& step);
  // The script's own variables: those stored, and "i" inside a loop.
  std::map<std::string, std::string> OwnValues() const;

  ScriptProgram m_program;
  int m_at = 0;
  std::vector<Loop> m_loops;
  std::map<std::string, std::string> m_stored;
  bool m_stopped = false;
};

// The message of an assertion that no element met: its conditions as written and, when the
// element that the first condition alone finds is known, what it holds in the others
// ("Assertion failed: id = count AND innerText = 3; id = count has innerText "4 items left"").
std::string AssertionFailure(const std::string& line,
                             const std::optional<ElementProperties>& firstAlone);
