#include "engine/propose_command.h"

#include <algorithm>
#include <map>
#include <numeric>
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

// The matches of conditions in the running operation's list, by the search's own test, up to the
// element's own position: the elements after it change neither whether the search takes it nor
// its rank. The first condition's property is read for the whole list once and kept for the
// forms that follow, a later condition's for the elements left.
class CMatcher {
 public:
  CMatcher(IPage& page, int count, int position, const ElementProperties& properties,
           bool trimmedSearch)
      : m_page(page),
        m_count(count),
        m_position(position),
        m_properties(properties),
        m_bTrimmed(trimmedSearch) {}

  // kGone when the page's text of the element is no longer the one inspected.
  PageStatus Matches(const std::vector<Condition>& conditions, std::vector<int>* matches) {
    const std::vector<std::string>* column = nullptr;
    PageStatus status = Column(conditions.front().property, &column);
    if (status != PageStatus::kOk) return status;
    matches->resize(m_position + 1);
    std::iota(matches->begin(), matches->end(), 0);
    std::vector<std::string> texts(column->begin(), column->begin() + m_position + 1);
    KeepPassing(conditions.front(), m_bTrimmed, std::move(texts), matches);
    for (size_t i = 1; i < conditions.size() && !matches->empty(); ++i) {
      status = KeepMatching(m_page, conditions[i], m_bTrimmed, matches);
      if (status != PageStatus::kOk) return status;
    }
    return PageStatus::kOk;
  }

 private:
  PageStatus Column(const std::string& name, const std::vector<std::string>** column) {
    auto kept = m_columns.find(name);
    if (kept == m_columns.end()) {
      std::vector<std::string> texts;
      const PageStatus status = m_page.ReadRest(name, 0, &texts);
      if (status != PageStatus::kOk) return status;
      if (static_cast<int>(texts.size()) != m_count ||
          texts[m_position] != TextOf(m_properties, name)) {
        return PageStatus::kGone;
      }
      kept = m_columns.emplace(name, std::move(texts)).first;
    }
    *column = &kept->second;
    return PageStatus::kOk;
  }

  IPage& m_page;
  const int m_count;
  const int m_position;
  const ElementProperties& m_properties;
  const bool m_bTrimmed;
  std::map<std::string, std::vector<std::string>> m_columns;
};

// Whether the document still holds as many elements as the list did, the element at position
// among them with the inspected properties: a page that changed while the proposal was made
// gets none.
bool StillInPlace(IPage& page, int count, int position, const ElementProperties& inspected) {
  CPageOperation operation(page);
  int now = 0;
  ElementProperties properties;
  return page.BeginOperation(&now) == PageStatus::kOk && now == count &&
         page.ReadAll(position, &properties) == PageStatus::kOk &&
         FormatElementInfo(properties) == FormatElementInfo(inspected);
}

// Every form's matches are known after the first round, so the ordinal round needs no call.
std::optional<std::string> CommandFor(IPage& page, int count, int position,
                                      const ElementProperties& properties,
                                      const ElementState& state, const Rules& rules) {
  if (position < 0 || position >= count) return std::nullopt;
  CMatcher matcher(page, count, position, properties, rules.trimmedSearch);
  std::vector<std::vector<Condition>> forms;
  std::vector<std::vector<int>> matchesOfForms;
  for (std::vector<Condition>& conditions : FormsFor(properties, rules.trimmedSearch)) {
    if (!WrittenLine(state, 0, conditions, rules)) continue;
    std::vector<int> matches;
    if (matcher.Matches(conditions, &matches) != PageStatus::kOk) return std::nullopt;
    if (!matches.empty() && matches.front() == position) {
      return WrittenLine(state, 0, conditions, rules);
    }
    forms.push_back(std::move(conditions));
    matchesOfForms.push_back(std::move(matches));
  }
  for (size_t f = 0; f < forms.size(); ++f) {
    const std::vector<int>& matches = matchesOfForms[f];
    const auto rank = std::find(matches.begin(), matches.end(), position);
    if (rank == matches.end()) continue;
    if (auto line = WrittenLine(state, static_cast<int>(rank - matches.begin()), forms[f], rules)) {
      return line;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ProposeCommandFor(IPage& page, int count, int position,
                                             const ElementProperties& properties,
                                             const ElementState& state) {
  return CommandFor(page, count, position, properties, state, kProposalRules);
}

std::optional<std::string> RecordCommandFor(IPage& page, int count, int position,
                                            const ElementProperties& properties,
                                            const ElementState& action) {
  return CommandFor(page, count, position, properties, action, kRecordRules);
}

std::optional<std::string> ProposeCommandAt(IPage& page, IPointLookup& lookup, int x, int y,
                                            const ElementProperties& inspected) {
  if (page.Busy()) return std::nullopt;
  int count = 0, position = -1;
  std::optional<std::string> line;
  {
    CPageOperation operation(page);
    ElementState state;
    if (lookup.BeginOperationAtPoint(ViewPoint{x, y}, PointList::kDocument, &count, &position,
                                     &state) != PageStatus::kOk ||
        position < 0) {
      return std::nullopt;
    }
    ElementProperties properties;
    if (page.ReadAll(position, &properties) != PageStatus::kOk ||
        FormatElementInfo(properties) != FormatElementInfo(inspected)) {
      return std::nullopt;
    }
    line = ProposeCommandFor(page, count, position, properties, state);
  }
  if (!line || !StillInPlace(page, count, position, inspected)) return std::nullopt;
  return line;
}
