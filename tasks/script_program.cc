#include "tasks/script_program.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/parse_command.h"
#include "engine/script_variables.h"
#include "engine/vocabulary.h"

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kNotWord = "not";
constexpr std::string_view kElementWord = "element";
constexpr std::string_view kAsWord = " as ";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

std::string_view FirstWord(std::string_view trimmed) {
  return trimmed.substr(0, trimmed.find_first_of(kBlanks));
}

// What follows the first word of trimmed, trimmed.
std::string_view AfterFirstWord(std::string_view trimmed) {
  return Trimmed(trimmed.substr(FirstWord(trimmed).size()));
}

// Whether word, its ASCII letters made small, begins with one of the block words.
bool BeginsLikeABlockWord(std::string_view word) {
  std::string small(word);
  std::transform(small.begin(), small.end(), small.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(kVerbs.begin(), kVerbs.end(), [&](const Verb& verb) {
    return (verb.contexts & kScriptBlock) != 0 && small.starts_with(verb.word);
  });
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (text = Trimmed(text); !text.empty(); text = Trimmed(text.substr(words.back().size())))
    words.push_back(FirstWord(text));
  return words;
}

// "element" or "element" and a number: the ordinal of a search.
bool IsElementWord(std::string_view word) {
  if (!word.starts_with(kElementWord)) return false;
  const std::string_view digits = word.substr(kElementWord.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether line is "WORD [not] [elementN] that CONDITIONS" (not only where notAllowed is false),
// the blanks between the words free; negated tells whether "not" stands there.
bool IsConditionLine(std::string_view line, bool notAllowed, bool* negated) {
  const ParsedCommand command = ParseCommand(std::string(line));
  if (!command.hasThat || command.conditionCount == 0) return false;
  const std::vector<std::string_view> words = Words(command.action);
  size_t at = 1;
  *negated = notAllowed && at < words.size() && words[at] == kNotWord;
  if (*negated) ++at;
  if (at < words.size() && IsElementWord(words[at])) ++at;
  return at == words.size();
}

// The fault of a block line that is not written as its usage.
std::string WrittenAsUsage(const Verb& verb) {
  return "Bad " + std::string(verb.word) + ": it is written " + std::string(verb.usage);
}

// The whole number after the word, from least to most, into step's count; the fault, or the
// empty text.
std::string ReadNumber(const Verb& verb, std::string_view line, std::string_view what, int least,
                       int most, ScriptStep* step) {
  const std::string_view digits = AfterFirstWord(line);
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), step->count);
  const bool whole = !digits.empty() && digits[0] != '-' && end == digits.data() + digits.size();
  if (!whole || error != std::errc() || step->count < least || step->count > most)
    return "Bad " + std::string(verb.word) + ": the " + std::string(what) + " must be " +
           std::to_string(least) + " to " + std::to_string(most);
  return {};
}

std::string ReadCondition(const Verb& verb, std::string_view line, ScriptStep* step) {
  if (!IsConditionLine(line, verb.kind != VerbKind::kAssert, &step->negated))
    return WrittenAsUsage(verb);
  step->text = std::string(line);
  return {};
}

// "store PROPERTY element that CONDITIONS as NAME": the read is the text before the last " as ".
std::string ReadStore(const Verb& verb, std::string_view line, const IsSecretName& isSecret,
                      ScriptStep* step) {
  const std::string_view rest = AfterFirstWord(line);
  const size_t as = rest.rfind(kAsWord);
  if (as == std::string_view::npos) return WrittenAsUsage(verb);
  const std::string read(Trimmed(rest.substr(0, as)));
  step->name = std::string(Trimmed(rest.substr(as + kAsWord.size())));
  const ParsedCommand command = ParseCommand(read);
  if (!CVariables::IsName(step->name) || !command.hasThat || PropertyOfAction(read) == nullptr)
    return WrittenAsUsage(verb);
  if (step->name == kLoopVariable)
    return "Bad " + std::string(verb.word) + ": i is the pass number of the loops";
  if (isSecret && isSecret(step->name))
    return "Bad " + std::string(verb.word) + ": " + step->name + " is the name of a secret";
  step->text = read;
  return {};
}

std::string ReadEcho(const Verb& verb, std::string_view line, ScriptStep* step) {
  step->text = std::string(AfterFirstWord(line));
  return step->text.empty() ? WrittenAsUsage(verb) : std::string();
}

// else, end and stop stand alone.
std::string ReadAlone(const Verb& verb, std::string_view line) {
  if (!AfterFirstWord(line).empty())
    return "Bad " + std::string(verb.word) + ": nothing may follow it";
  return {};
}

struct BlockKind {
  VerbKind verb;
  ScriptStepKind step;
};

constexpr BlockKind kBlockKinds[] = {
    {VerbKind::kRepeat, ScriptStepKind::kRepeat}, {VerbKind::kIf, ScriptStepKind::kIf},
    {VerbKind::kElse, ScriptStepKind::kElse},     {VerbKind::kWhile, ScriptStepKind::kWhile},
    {VerbKind::kEnd, ScriptStepKind::kEnd},       {VerbKind::kStore, ScriptStepKind::kStore},
    {VerbKind::kAssert, ScriptStepKind::kAssert}, {VerbKind::kEcho, ScriptStepKind::kEcho},
    {VerbKind::kStop, ScriptStepKind::kStop},     {VerbKind::kTimeout, ScriptStepKind::kTimeout},
};

ScriptStepKind StepKindOf(VerbKind verb) {
  for (const BlockKind& kind : kBlockKinds) {
    if (kind.verb == verb) return kind.step;
  }
  return ScriptStepKind::kLine;
}

// The block word of a step's kind.
std::string_view WordOf(ScriptStepKind step) {
  for (const BlockKind& kind : kBlockKinds) {
    if (kind.step == step) return VerbOfKind(kind.verb).word;
  }
  return {};
}

// Reads the block line of verb into step; the fault, or the empty text.
std::string ReadBlockLine(const Verb& verb, std::string_view line, const IsSecretName& isSecret,
                          ScriptStep* step) {
  step->kind = StepKindOf(verb.kind);
  switch (step->kind) {
    case ScriptStepKind::kRepeat:
      return ReadNumber(verb, line, "count", 1, kMaxRepeatCount, step);
    case ScriptStepKind::kTimeout:
      return ReadNumber(verb, line, "seconds", 0, kMaxTimeoutSeconds, step);
    case ScriptStepKind::kIf:
    case ScriptStepKind::kWhile:
    case ScriptStepKind::kAssert:
      return ReadCondition(verb, line, step);
    case ScriptStepKind::kStore:
      return ReadStore(verb, line, isSecret, step);
    case ScriptStepKind::kEcho:
      return ReadEcho(verb, line, step);
    default:
      return ReadAlone(verb, line);
  }
}

// Reads one line of the file into step: a command line, or a block line; the fault, or the empty
// text.
std::string ReadStep(std::string_view line, const IsSecretName& isSecret, ScriptStep* step) {
  const std::string_view trimmed = Trimmed(line);
  if (const Verb* verb = BlockVerbOf(trimmed)) return ReadBlockLine(*verb, trimmed, isSecret, step);
  if (BeginsLikeABlockWord(FirstWord(trimmed)))
    return "Unknown block word: " + std::string(FirstWord(trimmed));
  step->kind = ScriptStepKind::kLine;
  step->text = std::string(line);
  return {};
}

// A block still open while the steps are linked: the step that opened it, and its else.
struct OpenBlock {
  int opener;
  int last;  // the opener, or its else
};

bool Opens(ScriptStepKind kind) {
  return kind == ScriptStepKind::kRepeat || kind == ScriptStepKind::kIf ||
         kind == ScriptStepKind::kWhile;
}

// Marks the repeat at opener, whose end is at end, idle when its block runs nothing.
void MarkIdleRepeat(std::vector<ScriptStep>& steps, int opener, int end) {
  if (steps[opener].kind != ScriptStepKind::kRepeat) return;
  steps[opener].idle =
      std::all_of(steps.begin() + opener + 1, steps.begin() + end, [](const ScriptStep& s) {
        return s.kind == ScriptStepKind::kEnd || (s.kind == ScriptStepKind::kRepeat && s.idle);
      });
}

// Links step at of steps to its block; the fault, or the empty text.
std::string LinkStep(std::vector<ScriptStep>& steps, int at, std::vector<OpenBlock>& open) {
  ScriptStep& step = steps[at];
  if (Opens(step.kind)) {
    open.push_back({at, at});
  } else if (step.kind == ScriptStepKind::kElse) {
    if (open.empty() || steps[open.back().opener].kind != ScriptStepKind::kIf)
      return "else outside an if";
    if (open.back().last != open.back().opener) return "else after the else of its if";
    steps[open.back().opener].jump = at;
    open.back().last = at;
  } else if (step.kind == ScriptStepKind::kEnd) {
    if (open.empty()) return "end without a block";
    MarkIdleRepeat(steps, open.back().opener, at);
    steps[open.back().last].jump = at;
    step.jump = open.back().opener;
    open.pop_back();
  }
  return {};
}

std::string WithSource(const std::string& source, const std::string& message) {
  return source.empty() ? message : source + ": " + message;
}

}  // namespace

bool ScriptProgram::HasBlocks() const {
  return std::any_of(steps.begin(), steps.end(),
                     [](const ScriptStep& step) { return step.kind != ScriptStepKind::kLine; });
}

std::optional<ScriptProgram> ReadScriptProgram(const std::string& lines,
                                               const std::vector<std::string>& sources,
                                               const IsSecretName& isSecret, std::string* error) {
  ScriptProgram program;
  std::vector<OpenBlock> open;
  for (size_t start = 0, end; start < lines.size(); start = end + 1) {
    end = std::min(lines.find('\n', start), lines.size());
    const int at = static_cast<int>(program.steps.size());
    ScriptStep& step = program.steps.emplace_back();
    step.source = static_cast<size_t>(at) < sources.size() ? sources[at] : std::string();
    std::string fault =
        ReadStep(std::string_view(lines).substr(start, end - start), isSecret, &step);
    if (fault.empty()) fault = LinkStep(program.steps, at, open);
    if (!fault.empty()) {
      *error = WithSource(program.steps[at].source, fault);
      return std::nullopt;
    }
    if (Opens(step.kind) && step.kind != ScriptStepKind::kIf)
      program.madeNames.emplace(kLoopVariable);
    if (step.kind == ScriptStepKind::kStore) program.madeNames.insert(step.name);
  }
  if (!open.empty()) {
    const ScriptStep& opener = program.steps[open.back().opener];
    *error = WithSource(opener.source, std::string(WordOf(opener.kind)) + " without its end");
    return std::nullopt;
  }
  return program;
}
