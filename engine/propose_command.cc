#include "engine/propose_command.h"

#include <algorithm>
#include <vector>

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/parse_command.h"
#include "engine/text.h"
#include "engine/vocabulary.h"

namespace {

// Longer texts are tested with a piece of them: a proposal is a line to read and to edit.
constexpr size_t kMaxValueBytes = 100;
constexpr std::string_view kJoiner = "AND ";

// The properties of a form's conditions; the second may be left out.
struct Form {
  const char* first;
  const char* second;
};
constexpr Form kForms[] = {
    {"id", nullptr},    {"className", nullptr},   {"className", "innerText"},
    {"title", nullptr}, {"tagName", "innerText"},
};

// What a command is written for: the search that will run it, and the actions it may take.
struct Rules {
  bool trimmedSearch;  // the command line's search, which trims property texts; else the queue's
  bool clickFallback;  // "click element" when the element's own action cannot be written
};
constexpr Rules kProposalRules{true, true};
constexpr Rules kRecordRules{false, false};

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

bool FitsInValue(const std::string& text) {
  return text.size() <= kMaxValueBytes && FindText(text, kJoiner, 0) == -1 &&
         std::none_of(text.begin(), text.end(), IsLineBreak);
}

// The first bytes of text, at most size of them, ending on a character boundary.
std::string CutAtCharacter(std::string text, size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  text.resize(size);
  return text;
}

// The longest piece of text between its joiners and line breaks, trimmed and cut to a value's
// length.
std::string LongestPiece(const std::string& text) {
  std::string longest;
  size_t start = 0;
  for (size_t i = 0; i <= text.size();) {
    size_t breakSize = 0;
    if (i == text.size() || IsLineBreak(text[i])) {
      breakSize = 1;
    } else if (text.compare(i, kJoiner.size(), kJoiner) == 0) {
      breakSize = kJoiner.size();
    }
    if (breakSize == 0) {
      ++i;
      continue;
    }
    std::string piece =
        TrimBlanks(CutAtCharacter(TrimBlanks(text.substr(start, i - start)), kMaxValueBytes));
    if (piece.size() > longest.size()) longest = std::move(piece);
    i += breakSize;
    start = i;
  }
  return longest;
}

// The condition as a command line writes it.
Condition WrittenCondition(const std::string& property, const std::string& op, std::string value) {
  std::string text = property + " " + op + " " + value;
  return Condition{property, op, std::move(value), std::move(text)};
}

// The condition that tests property against the element's text of it, as the search sees it;
// nullopt for an empty text. A value is trimmed by the parser, so a text with blanks around it
// equals its value only for the trimmed search; the untrimmed one tests it with "have".
std::optional<Condition> ConditionOn(const std::string& property, const std::string& text,
                                     bool trimmedSearch) {
  std::string value = TrimBlanks(text);
  if (value.empty()) return std::nullopt;
  if (FitsInValue(value) && (trimmedSearch || value == text)) {
    return WrittenCondition(property, "=", std::move(value));
  }
  std::string piece = LongestPiece(value);
  if (piece.empty()) return std::nullopt;
  return WrittenCondition(property, "have", std::move(piece));
}

std::string TextOf(const ElementProperties& properties, const std::string& name) {
  const PropertyField* field = FindPropertyField(name);
  return field != nullptr ? properties.*field->member : std::string();
}

bool SameConditions(const Condition& a, const Condition& b) {
  return a.property == b.property && a.op == b.op && a.value == b.value;
}

// The conditions of each form for the element, those whose first condition it has, without
// repeats.
std::vector<std::vector<Condition>> FormsFor(const ElementProperties& properties,
                                             bool trimmedSearch) {
  std::vector<std::vector<Condition>> forms;
  for (const Form& form : kForms) {
    std::optional<Condition> first =
        ConditionOn(form.first, TextOf(properties, form.first), trimmedSearch);
    if (!first) continue;
    std::vector<Condition> conditions{*first};
    if (form.second != nullptr) {
      if (auto second = ConditionOn(form.second, TextOf(properties, form.second), trimmedSearch)) {
        conditions.push_back(*second);
      }
    }
    const bool repeated =
        std::any_of(forms.begin(), forms.end(), [&](const std::vector<Condition>& earlier) {
          return std::equal(earlier.begin(), earlier.end(), conditions.begin(), conditions.end(),
                            SameConditions);
        });
    if (!repeated) forms.push_back(std::move(conditions));
  }
  return forms;
}

// The action of a command for the element: the one its kind takes, then, if the rules allow it,
// "click element".
std::vector<std::string> ActionsFor(const ElementState& state, int ordinal, const Rules& rules) {
  const std::string number = ordinal > 0 ? std::to_string(ordinal) : "";
  const std::string element = "element" + number;
  std::vector<std::string> actions;
  if (state.kind == ElementState::Kind::kSelect) {
    actions.push_back(std::string(VerbOfKind(VerbKind::kSelect).word) + " " +
                      std::to_string(state.selectedIndex) + " " + element);
  } else if (state.kind == ElementState::Kind::kTextInput) {
    actions.push_back(std::string(VerbOfKind(VerbKind::kSet).word) + " " + element + " = [" +
                      state.value + "]");
  }
  if (actions.empty() || rules.clickFallback) {
    actions.push_back(std::string(VerbOfKind(VerbKind::kClick).word) + number);
  }
  return actions;
}

// Whether the parser gives line back as exactly this action, ordinal and conditions.
bool ParsesAs(const std::string& line, const std::string& action, int ordinal,
              const std::vector<Condition>& conditions) {
  const ParsedCommand parsed = ParseCommand(line);
  return parsed.action == action && parsed.ordinal == ordinal &&
         parsed.conditionCount == static_cast<int>(conditions.size()) &&
         std::equal(conditions.begin(), conditions.end(), parsed.conditions.begin(),
                    SameConditions);
}

// The line of the first action that carries its conditions and ordinal through the parser.
std::optional<std::string> WrittenLine(const ElementState& state, int ordinal,
                                       const std::vector<Condition>& conditions,
                                       const Rules& rules) {
  for (const std::string& action : ActionsFor(state, ordinal, rules)) {
    std::string line = action + " that ";
    for (size_t i = 0; i < conditions.size(); ++i) {
      if (i > 0) line.append(" ").append(kJoiner);
      line.append(conditions[i].text);
    }
    if (ParsesAs(line, action, ordinal, conditions)) return line;
  }
  return std::nullopt;
}

// The conditions as a command's, for the page's search.
ParsedCommand SearchOf(const std::vector<Condition>& conditions) {
  ParsedCommand command;
  command.hasThat = true;
  command.conditionCount = static_cast<int>(conditions.size());
  std::copy(conditions.begin(), conditions.end(), command.conditions.begin());
  return command;
}

// Every form's rank is known after the first round, so the ordinal round needs no call. The page
// ranks the element among the matches of each form by the search's own tests, narrowed by its
// lookups, on the document as it is at that call: a line is only written for a form that the
// element itself meets there.
std::optional<std::string> CommandFor(IPage& page, int position,
                                      const ElementProperties& properties,
                                      const ElementState& state, const Rules& rules) {
  if (position < 0) return std::nullopt;
  std::vector<std::vector<Condition>> forms;
  std::vector<int> ranks;
  for (std::vector<Condition>& conditions : FormsFor(properties, rules.trimmedSearch)) {
    if (!WrittenLine(state, 0, conditions, rules)) continue;
    int rank = -1;
    if (page.RankOf(position, SearchOf(conditions), rules.trimmedSearch, &rank) !=
        PageStatus::kOk) {
      return std::nullopt;
    }
    if (rank == 0) return WrittenLine(state, 0, conditions, rules);
    forms.push_back(std::move(conditions));
    ranks.push_back(rank);
  }
  for (size_t f = 0; f < forms.size(); ++f) {
    if (ranks[f] < 0) continue;
    if (auto line = WrittenLine(state, ranks[f], forms[f], rules)) return line;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ProposeCommandFor(IPage& page, int position,
                                             const ElementProperties& properties,
                                             const ElementState& state) {
  return CommandFor(page, position, properties, state, kProposalRules);
}

std::optional<std::string> RecordCommandFor(IPage& page, int position,
                                            const ElementProperties& properties,
                                            const ElementState& action) {
  return CommandFor(page, position, properties, action, kRecordRules);
}

namespace {

// The frame lines that lead from the frame searched now to the frame that the steps reach, each
// ending in "\n": none when the two are the same; from the top ("frame top" first) when the
// frame searched now is not on the way.
std::string FrameLinesTo(const FramePath& current, const std::vector<FrameStep>& steps) {
  FramePath target;
  for (const FrameStep& step : steps) target.push_back(step.index);
  if (target == current) return {};
  const bool onTheWay =
      current.size() < target.size() && std::equal(current.begin(), current.end(), target.begin());
  std::string lines = onTheWay ? "" : std::string(VerbOfKind(VerbKind::kFrameTop).word) + "\n";
  for (size_t i = onTheWay ? current.size() : 0; i < steps.size(); ++i) {
    lines.append(VerbOfKind(VerbKind::kFrame).word);
    if (steps[i].rank > 0) lines.append(std::to_string(steps[i].rank));
    lines.append(" that tagName = ").append(steps[i].tagName).append("\n");
  }
  return lines;
}

}  // namespace

std::optional<std::string> ProposeCommandAt(IPage& page, IPointLookup& lookup, int x, int y,
                                            const ElementProperties& inspected) {
  if (page.Busy()) return std::nullopt;
  CPageOperation operation(page);
  int count = 0, position = -1;
  ElementState state;
  if (lookup.BeginOperationAtPoint(ViewPoint{x, y}, &count, &position, &state) != PageStatus::kOk ||
      position < 0) {
    return std::nullopt;
  }
  ElementProperties properties;
  if (page.ReadAll(position, &properties) != PageStatus::kOk ||
      FormatElementInfo(properties) != FormatElementInfo(inspected)) {
    return std::nullopt;
  }
  const std::optional<std::string> command = ProposeCommandFor(page, position, properties, state);
  if (!command) return std::nullopt;
  return FrameLinesTo(page.CurrentFrame(), lookup.PointFrames()) + *command;
}
