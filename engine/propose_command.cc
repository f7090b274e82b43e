#include "engine/propose_command.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/find_element.h"
#include "engine/page_operation.h"
#include "engine/parse_command.h"
#include "engine/text.h"
#include "engine/vocabulary.h"

namespace {

// What a command is written for: the searches that will run it, and the actions it may take.
struct Rules {
  LineSearches searches;
  bool clickFallback;  // "click element" when the element's own action cannot be written
};
constexpr Rules kProposalRules{kProposalSearches, true};
constexpr Rules kRecordRules{kRecordSearches, false};

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }
bool IsFigure(char c) { return c >= '0' && c <= '9'; }

bool IsShownText(const std::string& property) {
  return std::any_of(std::begin(kShownTexts), std::end(kShownTexts),
                     [&](const char* shown) { return property == shown; });
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool FitsInValue(const std::string& text) {
  return text.size() <= kMaxLineValueBytes && FindText(text, kConditionJoiner, 0) == -1 &&
         std::none_of(text.begin(), text.end(), IsLineBreak);
}

// The first bytes of text, at most size of them, ending on a character boundary.
std::string CutAtCharacter(std::string text, size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  text.resize(size);
  return text;
}

// The longest piece of text between its joiners and line breaks (and, with figuresBreak, its
// figures), trimmed and cut to a value's length.
std::string LongestPiece(const std::string& text, bool figuresBreak = false) {
  std::string longest;
  size_t start = 0;
  for (size_t i = 0; i <= text.size();) {
    size_t breakSize = 0;
    if (i == text.size() || IsLineBreak(text[i]) || (figuresBreak && IsFigure(text[i]))) {
      breakSize = 1;
    } else if (text.compare(i, kConditionJoiner.size(), kConditionJoiner) == 0) {
      breakSize = kConditionJoiner.size();
    }
    if (breakSize == 0) {
      ++i;
      continue;
    }
    std::string piece =
        TrimBlanks(CutAtCharacter(TrimBlanks(text.substr(start, i - start)), kMaxLineValueBytes));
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

// "property have piece", or nullopt for an empty piece.
std::optional<Condition> HaveCondition(const std::string& property, std::string piece) {
  if (piece.empty()) return std::nullopt;
  return WrittenCondition(property, "have", std::move(piece));
}

bool IsClassBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The longest run of the class text's words that holds none of the hover words, as it stands in
// the text.
std::string LongestRunWithout(const std::string& text, const std::vector<std::string>& hover) {
  std::string longest;
  size_t runStart = std::string::npos, runEnd = 0;
  const auto endRun = [&] {
    if (runStart != std::string::npos && runEnd - runStart > longest.size()) {
      longest = text.substr(runStart, runEnd - runStart);
    }
    runStart = std::string::npos;
  };
  for (size_t i = 0; i < text.size();) {
    if (IsClassBlank(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !IsClassBlank(text[end])) ++end;
    if (Holds(hover, text.substr(i, end - i))) {
      endRun();
    } else {
      if (runStart == std::string::npos) runStart = i;
      runEnd = end;
    }
    i = end;
  }
  endRun();
  return longest;
}

// The condition that tests property against the element's text of it, as the search sees it;
// nullopt for an empty text, and for a property that the page changed while the user watched. A
// value is trimmed by the parser, so a text with blanks around it equals its value only for the
// trimmed search; the untrimmed one tests it with "have". A shown text that holds figures is
// tested with "have" on its longest piece without them, and a class with hover words on its
// longest run of other words.
std::optional<Condition> ConditionOn(const std::string& property, const std::string& text,
                                     bool trimmedSearch, const ElementChanges& changes) {
  if (Holds(changes.changedProperties, property)) return std::nullopt;
  std::string value = TrimBlanks(text);
  if (value.empty()) return std::nullopt;
  if (property == "className" && !changes.hoverClasses.empty()) {
    return HaveCondition(property, LongestPiece(LongestRunWithout(value, changes.hoverClasses)));
  }
  if (IsShownText(property) && std::any_of(value.begin(), value.end(), IsFigure)) {
    return HaveCondition(property, LongestPiece(value, true));
  }
  if (FitsInValue(value) && (trimmedSearch || value == text)) {
    return WrittenCondition(property, "=", std::move(value));
  }
  return HaveCondition(property, LongestPiece(value));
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
                                             const ElementChanges& changes, bool trimmedSearch) {
  std::vector<std::vector<Condition>> forms;
  for (const LineForm& form : kLineForms) {
    std::optional<Condition> first =
        ConditionOn(form.first, TextOf(properties, form.first), trimmedSearch, changes);
    if (!first) continue;
    std::vector<Condition> conditions{*first};
    if (form.second != nullptr) {
      if (auto second =
              ConditionOn(form.second, TextOf(properties, form.second), trimmedSearch, changes)) {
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

// The action of a command for the element: the one its kind takes (a choice, a text, a key
// pressed on it), then, if the rules allow it, "click element".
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
  } else if (state.kind == ElementState::Kind::kFillField) {
    actions.push_back(std::string(VerbOfKind(VerbKind::kFill).word) + " " + element + " = [" +
                      state.value + "]");
  } else if (state.kind == ElementState::Kind::kKeyPressed) {
    actions.push_back(std::string(VerbOfKind(VerbKind::kPress).word) + " " + state.value + " " +
                      element);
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
      if (i > 0) line.append(" ").append(kConditionJoiner);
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

// A form's conditions, with the element's rank among their matches and whether one follows it.
struct RankedForm {
  std::vector<Condition> conditions;
  int rank = -1;
  bool followed = false;
};

// Whether conditions find the same elements in the trimmed and the untrimmed search: "have" finds
// a value that has no blanks around it in a text whatever blanks surround the text, and a tag name
// holds no blanks.
bool FindsTheSameTrimmedOrNot(const std::vector<Condition>& conditions) {
  return std::all_of(conditions.begin(), conditions.end(), [](const Condition& condition) {
    return condition.op == "have" || condition.property == "tagName";
  });
}

// The conditions with "have" in place of "=": the element meets them in either search.
std::vector<Condition> HaveInsteadOfEqual(std::vector<Condition> conditions) {
  for (Condition& condition : conditions) {
    if (condition.op == "=")
      condition = WrittenCondition(condition.property, "have", condition.value);
  }
  return conditions;
}

// The page's rank of the element among the form's matches. The element's own texts must meet the
// form's conditions for the rank to stand: a page that ranks an element whose texts fail them
// (the page's world decides on its own) leaves the form unranked, and the next form is tried.
PageStatus Rank(IPage& page, int position, const ElementProperties& properties, bool trimmedSearch,
                RankedForm* form) {
  const ParsedCommand search = SearchOf(form->conditions);
  const PageStatus status =
      page.RankOf(position, search, trimmedSearch, &form->rank, &form->followed);
  if (status == PageStatus::kOk && form->rank >= 0 &&
      !MeetsConditions(search, trimmedSearch, properties)) {
    form->rank = -1;
    form->followed = false;
  }
  return status;
}

// The form ranked by the search of rules. A proposal runs from the command line and from a script
// alike: when the queue's untrimmed search ranks it otherwise, its "=" conditions become "have".
PageStatus RankForm(IPage& page, int position, const ElementProperties& properties,
                    const Rules& rules, RankedForm* form) {
  PageStatus status = Rank(page, position, properties, rules.searches.trimmed, form);
  if (status != PageStatus::kOk || form->rank < 0 || !rules.searches.alsoUntrimmed ||
      FindsTheSameTrimmedOrNot(form->conditions)) {
    return status;
  }
  RankedForm untrimmed{form->conditions};
  status = Rank(page, position, properties, false, &untrimmed);
  if (status != PageStatus::kOk) return status;
  if (untrimmed.rank == form->rank) {
    form->followed = form->followed || untrimmed.followed;
    return status;
  }
  form->conditions = HaveInsteadOfEqual(std::move(form->conditions));
  return Rank(page, position, properties, false, form);
}

// The first form that finds the element alone, else the one that finds it by its place among the
// fewest matches before it (an ordinal, which a page that adds or moves elements breaks), the
// first such form on a tie. Every form's rank is known after the first round, so the second needs
// no call. The page ranks the element by the search's own tests, narrowed by its lookups, on the
// document as it is at that call (all forms in one call where it can: IPage::RankForms): a line
// is only written for a form that the element itself meets there.
std::optional<std::string> CommandFor(IPage& page, int position,
                                      const ElementProperties& properties,
                                      const ElementState& state, const Rules& rules) {
  if (position < 0 || page.RankForms(position, state.changes, rules.searches) != PageStatus::kOk) {
    return std::nullopt;
  }
  std::vector<RankedForm> ranked;
  for (std::vector<Condition>& conditions :
       FormsFor(properties, state.changes, rules.searches.trimmed)) {
    if (!WrittenLine(state, 0, conditions, rules)) continue;
    RankedForm form{std::move(conditions)};
    if (RankForm(page, position, properties, rules, &form) != PageStatus::kOk) {
      return std::nullopt;
    }
    if (form.rank == 0 && !form.followed) {
      if (auto line = WrittenLine(state, 0, form.conditions, rules)) return line;
    }
    ranked.push_back(std::move(form));
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const RankedForm& a, const RankedForm& b) { return a.rank < b.rank; });
  for (const RankedForm& form : ranked) {
    if (form.rank < 0) continue;
    if (auto line = WrittenLine(state, form.rank, form.conditions, rules)) return line;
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

std::vector<std::string> FrameLinesTo(const FramePath& current,
                                      const std::vector<FrameStep>& steps) {
  FramePath target;
  for (const FrameStep& step : steps) target.push_back(step.index);
  if (target == current) return {};
  const bool onTheWay =
      current.size() < target.size() && std::equal(current.begin(), current.end(), target.begin());
  std::vector<std::string> lines;
  if (!onTheWay) lines.emplace_back(VerbOfKind(VerbKind::kFrameTop).word);
  for (size_t i = onTheWay ? current.size() : 0; i < steps.size(); ++i) {
    std::string line(VerbOfKind(VerbKind::kFrame).word);
    if (steps[i].rank > 0) line.append(std::to_string(steps[i].rank));
    lines.push_back(line.append(" that tagName = ").append(steps[i].tagName));
  }
  return lines;
}

std::optional<std::string> ProposeCommandForPoint(IPage& page, const IPointLookup& lookup,
                                                  int position, const ElementProperties& properties,
                                                  const ElementState& state) {
  const std::optional<std::string> command = ProposeCommandFor(page, position, properties, state);
  if (!command) return std::nullopt;
  std::string lines;
  for (const std::string& line : FrameLinesTo(page.CurrentFrame(), lookup.PointFrames())) {
    lines.append(line).append("\n");
  }
  return lines + *command;
}

std::optional<std::string> ProposeCommandAt(IPage& page, IPointLookup& lookup, int x, int y,
                                            const ElementProperties& inspected) {
  if (page.Busy()) return std::nullopt;
  CPageOperation operation(page);
  int count = 0, position = -1;
  ElementState state;
  if (lookup.BeginOperationAtPoint(ViewPoint{x, y}, &count, &position, &state,
                                   &kProposalSearches) != PageStatus::kOk ||
      position < 0) {
    return std::nullopt;
  }
  ElementProperties properties;
  if (page.ReadAll(position, &properties) != PageStatus::kOk ||
      FormatElementInfo(properties) != FormatElementInfo(inspected)) {
    return std::nullopt;
  }
  return ProposeCommandForPoint(page, lookup, position, properties, state);
}
