#include "browser/bridge_codec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/propose_command.h"

namespace {

// The parameters of the bridge's script (browser/bridge/) with the neutral value of each, which
// a call that does not use one leaves it at. A call sends them as one JSON text, the argument
// "call": the page takes one value in far less time than many. Each document keeps the script's
// functions and the function of that text that calls them, so a call sends one line instead of
// the whole script, and the page neither takes in its text nor makes its functions again on
// every call.
// A page names at most this many hover words of an element; more are no class of a game's.
constexpr size_t kMaxHoverWords = 64;

struct Parameter {
  const char* name;
  const char* neutral;
};
constexpr Parameter kParameters[] = {
    {"operation", "''"},  {"operationId", "0"}, {"positions", "''"}, {"position", "0"},
    {"name", "''"},       {"value", "''"},      {"index", "0"},      {"x", "0"},
    {"y", "0"},           {"then", "''"},       {"limit", "0"},      {"seen", "[]"},
    {"press", "0"},       {"narrow", "''"},     {"op", "''"},        {"trim", "0"},
    {"conditions", "[]"}, {"ordinal", "0"},     {"narrowAt", "-1"},  {"pressed", "0"},
    {"focused", "0"},     {"away", "0"},        {"blurred", "0"},    {"describe", "[]"},
    {"forms", "0"},       {"formsTrim", "0"},   {"formsBoth", "0"},  {"changed", "[]"},
    {"hover", "[]"},
};

// Declares the parameters, and takeParameters(call), which sets each of them from the call's JSON
// text, to its neutral value where the text leaves it out.
std::string ParametersFromCall() {
  std::string declared, taken;
  for (const Parameter& parameter : kParameters) {
    const std::string name = parameter.name;
    declared.append(declared.empty() ? "" : ", ").append(name);
    taken.append(taken.empty() ? "" : ", ").append(name).append(" = ").append(parameter.neutral);
  }
  return "let " + declared + ";\nfunction takeParameters(call) {\n  ({" + taken +
         "} = JSON.parse(call));\n}\n";
}

// A name that the script shares with this half, and the constant of the prelude that holds it.
struct SharedName {
  const char* constant;
  const char* name;
};

// A value of this half and the script's name of it.
template <typename Key>
struct Wire {
  Key key;
  SharedName shared;
};

// The script's name of key in table, or nullptr for none.
template <typename Key, size_t N>
const char* NameOf(const Wire<Key> (&table)[N], Key key) {
  for (const Wire<Key>& wire : table) {
    if (wire.key == key) return wire.shared.name;
  }
  return nullptr;
}

// The script's names of the page actions.
constexpr Wire<PageAction::Kind> kActionNames[] = {
    {PageAction::Kind::kClick, {"ACTION_CLICK", "click"}},
    {PageAction::Kind::kSelectIndex, {"ACTION_SELECT", "select"}},
    {PageAction::Kind::kSetValue, {"ACTION_SET_VALUE", "setValue"}},
    {PageAction::Kind::kFillText, {"ACTION_FILL", "fill"}},
    {PageAction::Kind::kFocus, {"ACTION_FOCUS", "focus"}},
    {PageAction::Kind::kEnterFrame, {"ACTION_ENTER_FRAME", "enterFrame"}},
    {PageAction::Kind::kReveal, {"ACTION_REVEAL", "reveal"}},
};

// The statuses that the script answers, with the action status and the call's page status that
// each stands for.
struct StatusWire {
  ActionStatus action;
  PageStatus page;
  SharedName shared;
};
constexpr StatusWire kStatusNames[] = {
    {ActionStatus::kDone, PageStatus::kOk, {"STATUS_OK", "ok"}},
    {ActionStatus::kFailed, PageStatus::kNoDocument, {"STATUS_FAILED", "failed"}},
    {ActionStatus::kWrongKind, PageStatus::kNoDocument, {"STATUS_WRONG_KIND", "wrongKind"}},
    {ActionStatus::kNoOption, PageStatus::kNoDocument, {"STATUS_NO_OPTION", "noOption"}},
    {ActionStatus::kChanged, PageStatus::kNoDocument, {"STATUS_CHANGED", "changed"}},
    {ActionStatus::kReadOnly, PageStatus::kNoDocument, {"STATUS_READ_ONLY", "readOnly"}},
    {ActionStatus::kDisabled, PageStatus::kNoDocument, {"STATUS_DISABLED", "disabled"}},
    {ActionStatus::kRefused, PageStatus::kNoDocument, {"STATUS_REFUSED", "refused"}},
    {ActionStatus::kOptionDisabled,
     PageStatus::kNoDocument,
     {"STATUS_OPTION_DISABLED", "optionDisabled"}},
    {ActionStatus::kNotFocusable,
     PageStatus::kNoDocument,
     {"STATUS_NOT_FOCUSABLE", "notFocusable"}},
    {ActionStatus::kFailed, PageStatus::kNoDocument, {"STATUS_NO_DOCUMENT", "noDocument"}},
    {ActionStatus::kFailed, PageStatus::kGone, {"STATUS_GONE", "gone"}},
};

// The kinds of element that an answer that places one tells.
constexpr Wire<ElementState::Kind> kKindNames[] = {
    {ElementState::Kind::kSelect, {"KIND_SELECT", "select"}},
    {ElementState::Kind::kTextInput, {"KIND_TEXT", "text"}},
    {ElementState::Kind::kFillField, {"KIND_FILL", "fill"}},
};

// The row of the script's status text, or nullptr for none.
const StatusWire* StatusNamed(std::string_view status) {
  for (const StatusWire& wire : kStatusNames) {
    if (wire.shared.name == status) return &wire;
  }
  return nullptr;
}

// "const NAME = 'name', ...;" of the shared names of table.
template <typename Table>
std::string SharedConstants(const Table& table) {
  std::string constants;
  for (const auto& row : table) {
    constants.append(constants.empty() ? "const " : ", ")
        .append(row.shared.constant)
        .append(" = '")
        .append(row.shared.name)
        .append("'");
  }
  return constants + ";\n";
}

// The constants of the script's names of the operators, whose words come from kOperators.
constexpr std::pair<ConditionTest, const char*> kOperatorConstants[] = {
    {ConditionTest::kEqual, "OP_EQUAL"},
    {ConditionTest::kDifferent, "OP_DIFFERENT"},
    {ConditionTest::kHave, "OP_HAVE"},
    {ConditionTest::kNo, "OP_NO"},
};

// "const OP_EQUAL = '=', ...;": the operator words.
std::string OperatorConstants() {
  std::string constants;
  for (const auto& [test, constant] : kOperatorConstants) {
    for (const OperatorWord& op : kOperators) {
      if (op.test != test) continue;
      constants.append(constants.empty() ? "const " : ", ")
          .append(constant)
          .append(" = '")
          .append(op.word)
          .append("'");
    }
  }
  return constants + ";\n";
}

// "const PROPERTIES = ['id', ...];": the property names in the order of kPropertyFields.
std::string PropertyList() {
  std::string list;
  for (const PropertyField& field : kPropertyFields) {
    list.append(list.empty() ? "" : ", ").append("'").append(field.name).append("'");
  }
  return "const PROPERTIES = [" + list + "];\n";
}

// "const FORMS = [['id'], ...], SHOWN_TEXTS = [...], MAX_VALUE_BYTES = 100, ...;": the rules of a
// line's conditions that the world follows when it ranks an element's forms ahead.
std::string LineFormConstants() {
  const auto quoted = [](const char* name) { return std::string("'") + name + "'"; };
  std::string forms, shown;
  for (const LineForm& form : kLineForms) {
    forms.append(forms.empty() ? "" : ", ").append("[").append(quoted(form.first));
    if (form.second != nullptr) forms.append(", ").append(quoted(form.second));
    forms.append("]");
  }
  for (const char* name : kShownTexts) shown.append(shown.empty() ? "" : ", ").append(quoted(name));
  return "const FORMS = [" + forms + "], SHOWN_TEXTS = [" + shown +
         "], MAX_VALUE_BYTES = " + std::to_string(kMaxLineValueBytes) + ", JOINER = '" +
         std::string(kConditionJoiner) +
         "', FOLLOWERS_LOOKED_AT = " + std::to_string(kFollowersLookedAt) +
         ", MAX_HOVER_WORDS = " + std::to_string(kMaxHoverWords) + ";\n";
}

// The texts of joined, split at each NUL; true when there are exactly count of them.
// The NULs are counted first, so that a count far beyond the texts reserves nothing for them.
bool SplitTexts(std::string_view joined, size_t count, std::vector<std::string>* texts) {
  if (count == 0) return joined.empty();
  if (static_cast<size_t>(std::count(joined.begin(), joined.end(), '\0')) != count - 1) {
    return false;
  }
  texts->reserve(count);
  for (size_t start = 0;;) {
    const size_t end = joined.find('\0', start);
    texts->emplace_back(joined.substr(start, end - start));
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// The count texts of the table form: tableSize texts joined by NUL, a NUL, then width digits per
// text giving its place in that table.
bool UntableTexts(std::string_view form, size_t tableSize, size_t width, size_t count,
                  std::vector<std::string>* texts) {
  if (width == 0 || width > 2) return false;
  std::vector<std::string_view> table;
  size_t start = 0;
  while (table.size() < tableSize) {
    const size_t end = form.find('\0', start);
    if (end == std::string_view::npos) return false;
    table.push_back(form.substr(start, end - start));
    start = end + 1;
  }
  const std::string_view places = form.substr(start);
  if (places.size() != count * width) return false;
  texts->reserve(count);
  for (size_t i = 0; i < places.size(); i += width) {
    size_t place = 0;
    for (size_t d = 0; d < width; ++d) {
      const unsigned digit = static_cast<unsigned char>(places[i + d]) - kFirstDigit;
      if (digit >= kPlaceDigits) return false;
      place = place * kPlaceDigits + digit;
    }
    if (place >= table.size()) return false;
    texts->emplace_back(table[place]);
  }
  return true;
}

}  // namespace

std::string BridgeScriptPrelude() {
  return "const DIGITS = " + std::to_string(kPlaceDigits) +
         ", FIRST_DIGIT = " + std::to_string(kFirstDigit) +
         ", MAX_TEXT_BYTES = " + std::to_string(kMaxTextBytes) + ";\n" +
         SharedConstants(kActionNames) + SharedConstants(kStatusNames) +
         SharedConstants(kKindNames) + OperatorConstants() + PropertyList() + LineFormConstants() +
         ParametersFromCall();
}

std::string EncodePositions(const std::vector<int>& positions) {
  std::string runs;
  for (size_t first = 0; first < positions.size();) {
    size_t last = first;
    while (last + 1 < positions.size() && positions[last] != INT_MAX &&
           positions[last + 1] == positions[last] + 1) {
      ++last;
    }
    if (!runs.empty()) runs += ',';
    runs += std::to_string(positions[first]);
    if (last > first) runs += '+' + std::to_string(last - first);
    first = last + 1;
  }
  return runs;
}

bool ReadAnswer(std::string text, JsonValue* header, std::optional<std::string>* joined) {
  const size_t lineBreak = text.find('\n');
  if (!ReadJson(std::string_view(text).substr(0, lineBreak), header)) return false;
  if (lineBreak != std::string::npos && joined != nullptr) {
    text.erase(0, lineBreak + 1);
    joined->emplace(std::move(text));
  }
  return true;
}

std::optional<size_t> SizeOf(const JsonValue& header, std::string_view key) {
  const JsonValue* member = header.Find(key);
  if (member == nullptr || member->kind != JsonValue::Kind::kNumber || member->number < 0 ||
      member->number > 1e9 ||
      member->number != static_cast<double>(static_cast<size_t>(member->number))) {
    return std::nullopt;
  }
  return static_cast<size_t>(member->number);
}

bool TakeTexts(JsonValue& header, const std::optional<std::string>& joined, size_t count,
               std::vector<std::string>* texts) {
  texts->clear();
  const std::optional<size_t> tableSize = SizeOf(header, "table");
  const std::optional<size_t> width = SizeOf(header, "width");
  if (joined && tableSize && width) return UntableTexts(*joined, *tableSize, *width, count, texts);
  if (joined) return SplitTexts(*joined, count, texts);
  JsonValue* read = header.Find("texts");
  if (read == nullptr || !read->IsArray() || read->items.size() != count ||
      !std::all_of(read->items.begin(), read->items.end(),
                   [](const JsonValue& text) { return text.IsString(); })) {
    return false;
  }
  texts->reserve(count);
  for (JsonValue& text : read->items) texts->push_back(std::move(text.text));
  return true;
}

ElementProperties PropertiesOf(std::vector<std::string>& texts) {
  ElementProperties properties;
  for (size_t i = 0; i < kPropertyFields.size() && i < texts.size(); ++i) {
    properties.*kPropertyFields[i].member = std::move(texts[i]);
  }
  return properties;
}

ActionStatus ActionStatusOf(std::string_view status) {
  const StatusWire* wire = StatusNamed(status);
  return wire != nullptr ? wire->action : ActionStatus::kFailed;
}

PageStatus PageStatusOf(std::string_view status) {
  const StatusWire* wire = StatusNamed(status);
  return wire != nullptr ? wire->page : PageStatus::kNoDocument;
}

const char* ActionName(PageAction::Kind kind) { return NameOf(kActionNames, kind); }

std::vector<std::string> SeenPairs(const std::vector<SeenText>& seen) {
  std::vector<std::string> pairs;
  for (const SeenText& text : seen) {
    pairs.push_back(text.name);
    pairs.push_back(text.text);
  }
  return pairs;
}

std::vector<std::string> ConditionTriples(const ParsedCommand& command) {
  std::vector<std::string> triples;
  for (int i = 0; i < std::clamp(command.conditionCount, 0, kMaxConditions); ++i) {
    const Condition& condition = command.conditions[i];
    triples.insert(triples.end(), {condition.property, condition.op, condition.value});
  }
  return triples;
}

std::string_view StatusOf(const JsonValue& answer) {
  const JsonValue* status = answer.Find("status");
  return status != nullptr && status->IsString() ? std::string_view(status->text) : "";
}

int32_t OptionNumber(long index) {
  return index < INT32_MIN || index > INT32_MAX ? -1 : static_cast<int32_t>(index);
}

namespace {

// The texts of the array member key of object, the first limit of them that are texts and that
// keep() accepts.
std::vector<std::string> TextsOf(const JsonValue* object, std::string_view key, size_t limit,
                                 const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> texts;
  const JsonValue* array = object != nullptr ? object->Find(key) : nullptr;
  if (array == nullptr || !array->IsArray()) return texts;
  for (const JsonValue& item : array->items) {
    if (texts.size() == limit) break;
    if (item.IsString() && keep(item.text)) texts.push_back(item.text);
  }
  return texts;
}

// The answer's "unsteady": {"changed": property names, "hover": class words}.
ElementChanges ChangesOf(const JsonValue& answer) {
  const JsonValue* unsteady = answer.Find("unsteady");
  ElementChanges changes;
  changes.changedProperties =
      TextsOf(unsteady, "changed", kPropertyFields.size(),
              [](const std::string& name) { return FindPropertyField(name) != nullptr; });
  changes.hoverClasses = TextsOf(unsteady, "hover", kMaxHoverWords,
                                 [](const std::string& word) { return !word.empty(); });
  return changes;
}

}  // namespace

ElementState StateOf(const JsonValue& answer) {
  ElementState state;
  state.changes = ChangesOf(answer);
  const JsonValue* kind = answer.Find("kind");
  const std::string_view kindText =
      kind != nullptr && kind->IsString() ? std::string_view(kind->text) : "";
  const JsonValue* index = answer.Find("index");
  const JsonValue* value = answer.Find("value");
  // Every number of a smaller magnitude converts to a long; the page's own are -1 and up.
  constexpr double kLongLimit = 0x1p63;
  if (kindText == NameOf(kKindNames, ElementState::Kind::kSelect) && index != nullptr &&
      index->kind == JsonValue::Kind::kNumber && std::fabs(index->number) < kLongLimit) {
    state.kind = ElementState::Kind::kSelect;
    state.selectedIndex = static_cast<long>(index->number);
  } else if (value != nullptr && value->IsString()) {
    for (ElementState::Kind text :
         {ElementState::Kind::kTextInput, ElementState::Kind::kFillField}) {
      if (kindText == NameOf(kKindNames, text)) {
        state.kind = text;
        state.value = value->text;
      }
    }
  }
  return state;
}
