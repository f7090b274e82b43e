/*
 * Walks a script's steps by index: Next() moves over block lines and hands out a step for the
 * page, the log or the queue, and OnOutcome() judges the answer and moves the index on. The jumps
 * linked when the script was read choose the branches, while the stack of loops under way holds
 * the pass numbers. Stored texts and the innermost pass feed the variables of later lines. Each
 * outcome must be reported before the next call to Next(), since the index still names the step it
 * belongs to.
 */
#include "tasks/script_cursor.h"

#include <algorithm>

#include "engine/parse_command.h"
#include "log/log_pane.h"

namespace {

constexpr std::string_view kThat = " that ";
constexpr std::string_view kAssertionHolds = "Ok";
constexpr std::string_view kMsgAssertionFailed = "Assertion failed: ";
constexpr std::string_view kMsgLoopLimit = "Loop limit reached at ";

// Whether the page's answer meets a step, "not" taken into account.
bool Meets(const ScriptStep& step, LineOutcome found) {
  // A miss under "not" is met: false != true. Any outcome but kDone counts as a miss here, so
  // callers must take out kBusy and kOther first, or "not" would turn them into a match.
  return (found == LineOutcome::kDone) != step.negated;
}

// What the element holds in the properties of the conditions after the first, each once:
// `innerText "4 items left", className "row"`.
std::string HeldByOthers(const ParsedCommand& command, const ElementProperties& element) {
  std::string held;
  std::vector<std::string_view> named;
  for (int k = 1; k < command.conditionCount; ++k) {
    const PropertyField* field = FindPropertyField(command.conditions[k].property);
    // Two conditions on one property, as in "innerText = 3 AND innerText no 4", name it once; a
    // property with no known field is left out.
    if (field == nullptr || std::find(named.begin(), named.end(), field->name) != named.end())
      continue;
    named.push_back(field->name);
    held.append(held.empty() ? "" : ", ").append(field->name);
    held.append(" \"").append(PaneText(element.*field->member)).append("\"");
  }
  return held;
}

}  // namespace

std::string AssertionFailure(const std::string& line,
                             const std::optional<ElementProperties>& firstAlone) {
  const size_t that = line.find(kThat);
  std::string message(kMsgAssertionFailed);
  message += that == std::string::npos ? line : line.substr(that + kThat.size());
  const ParsedCommand command = ParseCommand(line);
  if (!firstAlone || command.conditionCount < 2) return message;
  const std::string held = HeldByOthers(command, *firstAlone);
  if (!held.empty()) message += "; " + command.conditions[0].text + " has " + held;
  return message;
}

ScriptAction CScriptCursor::Next() {
  TakeBlockSteps();
  const ScriptStep* step = Current();
  if (step == nullptr) return {};
  switch (step->kind) {
    case ScriptStepKind::kIf:
    case ScriptStepKind::kWhile:
      return {ScriptAction::Kind::kCheck, step->text, step->source};
    case ScriptStepKind::kAssert:
      return {ScriptAction::Kind::kCheck, step->text, step->source, /*explainMiss=*/true};
    case ScriptStepKind::kEcho: {
      CVariables own;
      for (const auto& [name, value] : OwnValues()) own.Set(name, value);
      return {ScriptAction::Kind::kEcho, own.Expand(step->text), step->source};
    }
    case ScriptStepKind::kTimeout:
      return {ScriptAction::Kind::kTimeout, "timeout " + std::to_string(step->count), step->source,
              false, step->count};
    default:
      return {ScriptAction::Kind::kRun, step->text, step->source};
  }
}

ScriptVerdict CScriptCursor::OnOutcome(const ScriptOutcome& outcome) {
  // Tests the index and not Current(), so that an action under way when Stop() came is still
  // judged. Block steps were taken before the action was given, so after kBusy the next Next()
  // finds the same step.
  if (m_at >= static_cast<int>(m_program.steps.size()) || outcome.outcome == LineOutcome::kBusy)
    return {outcome.outcome, {}};
  const ScriptStep& step = m_program.steps[m_at];
  switch (step.kind) {
    case ScriptStepKind::kIf:
      return JudgeIf(step, outcome);
    case ScriptStepKind::kWhile:
      return JudgeWhile(step, outcome);
    case ScriptStepKind::kAssert:
      return JudgeAssert(step, outcome);
    default:
      return JudgeRun(step, outcome);
  }
}

CVariables CScriptCursor::VariablesWith(const CVariables& secrets) const {
  CVariables variables = secrets;
  // Set after the secrets, so a script's own value wins over a secret of the same name.
  for (const auto& [name, value] : OwnValues()) variables.Set(name, value);
  return variables;
}

const ScriptStep* CScriptCursor::Current() const {
  if (m_stopped || m_at >= static_cast<int>(m_program.steps.size())) return nullptr;
  return &m_program.steps[m_at];
}

// Takes the steps that need nothing of the page, up to the next action or the end of the pass.
void CScriptCursor::TakeBlockSteps() {
  while (const ScriptStep* step = Current()) {
    switch (step->kind) {
      case ScriptStepKind::kRepeat:
        // An idle repeat is passed over whole: nested counts of 100000 would otherwise turn here
        // with no action to give.
        if (step->idle) {
          m_at = step->jump + 1;
          break;
        }
        m_loops.push_back({m_at, 1});
        ++m_at;
        break;
      case ScriptStepKind::kElse:  // the end of the branch that ran: past the if's end
        m_at = step->jump + 1;
        break;
      case ScriptStepKind::kEnd:
        TakeEnd(*step);
        break;
      case ScriptStepKind::kStop:
        m_stopped = true;
        break;
      default:
        return;
    }
  }
}

// A repeat's end starts its next pass or leaves it, a while's goes back to its conditions.
void CScriptCursor::TakeEnd(const ScriptStep& end) {
  const ScriptStep& opener = m_program.steps[end.jump];
  if (opener.kind == ScriptStepKind::kWhile) {
    m_at = end.jump;
    return;
  }
  if (opener.kind == ScriptStepKind::kRepeat && m_loops.back().pass < opener.count) {
    ++m_loops.back().pass;
    m_at = end.jump + 1;
    return;
  }
  if (opener.kind == ScriptStepKind::kRepeat) m_loops.pop_back();
  ++m_at;
}

ScriptVerdict CScriptCursor::JudgeRun(const ScriptStep& step, const ScriptOutcome& outcome) {
  // A store that fails leaves the name as it was, with the text of an earlier pass if there is
  // one.
  if (step.kind == ScriptStepKind::kStore && outcome.outcome == LineOutcome::kDone)
    m_stored[step.name] = outcome.read;
  ++m_at;
  return {outcome.outcome, {}};
}

// Conditions that cannot be read (kOther, the reason logged) run neither branch.
ScriptVerdict CScriptCursor::JudgeIf(const ScriptStep& step, const ScriptOutcome& outcome) {
  if (outcome.outcome == LineOutcome::kOther) {
    const ScriptStep& next = m_program.steps[step.jump];
    m_at = (next.kind == ScriptStepKind::kElse ? next.jump : step.jump) + 1;
    return {LineOutcome::kNotFound, {}};
  }
  m_at = Meets(step, outcome.outcome) ? m_at + 1 : step.jump + 1;
  return {LineOutcome::kDone, {}};
}

ScriptVerdict CScriptCursor::JudgeWhile(const ScriptStep& step, const ScriptOutcome& outcome) {
  if (outcome.outcome == LineOutcome::kOther) {
    LeaveWhile(step);
    return {LineOutcome::kNotFound, {}};
  }
  if (!Meets(step, outcome.outcome)) {
    LeaveWhile(step);
    return {LineOutcome::kDone, {}};
  }
  // The first match enters at pass 1, later ones raise it. The match after pass 10000 leaves the
  // loop instead, and as that pops the entry, an enclosing loop can enter it afresh.
  if (!InsideLoopOf(m_at)) {
    m_loops.push_back({m_at, 1});
  } else if (m_loops.back().pass < kMaxWhilePasses) {
    ++m_loops.back().pass;
  } else {
    LeaveWhile(step);
    return {LineOutcome::kOther, std::string(kMsgLoopLimit) + step.source + ": " +
                                     std::to_string(kMaxWhilePasses) + " passes"};
  }
  ++m_at;
  return {LineOutcome::kDone, {}};
}

// Conditions that cannot be read count as not found, as those of "wait until" do.
ScriptVerdict CScriptCursor::JudgeAssert(const ScriptStep& step, const ScriptOutcome& outcome) {
  // Moves on whatever the answer, so the script continues after a failed assertion.
  ++m_at;
  switch (outcome.outcome) {
    case LineOutcome::kDone:
      return {LineOutcome::kDone, std::string(kAssertionHolds)};
    case LineOutcome::kNotFound:
      return {LineOutcome::kOther, AssertionFailure(step.text, outcome.firstAlone)};
    default:
      return {LineOutcome::kNotFound, {}};
  }
}

bool CScriptCursor::InsideLoopOf(int opener) const {
  return !m_loops.empty() && m_loops.back().opener == opener;
}

void CScriptCursor::LeaveWhile(const ScriptStep& step) {
  // A while that fails its first check has no entry yet; the top one then belongs to an enclosing
  // loop and must stay.
  if (InsideLoopOf(m_at)) m_loops.pop_back();
  m_at = step.jump + 1;
}

std::map<std::string, std::string> CScriptCursor::OwnValues() const {
  std::map<std::string, std::string> values = m_stored;
  // Set last, so that "i" is the innermost pass; outside loops it is not set at all.
  if (!m_loops.empty()) values[std::string(kLoopVariable)] = std::to_string(m_loops.back().pass);
  return values;
}
