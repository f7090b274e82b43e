#include "engine/command_help.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/parse_command.h"
#include "engine/vocabulary.h"

namespace {

constexpr std::string_view kVerbIndent = "    ";

// The column at which the verbs' help begins: after the longest usage and two blanks.
size_t HelpColumn() {
  size_t widest = 0;
  for (const Verb& verb : kVerbs) widest = std::max(widest, verb.usage.size());
  // With a longest usage of 20 bytes the column is 4 + 20 + 2 = 26. As no usage is longer than the
  // widest, the padding in VerbLines is at least two blanks and its subtraction cannot wrap.
  return kVerbIndent.size() + widest + 2;
}

// The usage of verb, then its help, each line of the help at the help column.
std::string VerbLines(const Verb& verb) {
  const size_t column = HelpColumn();
  std::string lines = std::string(kVerbIndent) + std::string(verb.usage);
  lines.append(column - lines.size(), ' ');
  for (size_t start = 0, end;; start = end + 1) {
    end = verb.help.find('\n', start);
    // The first help line follows the usage, which is already padded; only later lines need the
    // full indent.
    if (start > 0) lines.append(column, ' ');
    lines.append(verb.help.substr(start, end - start)).append("\n");
    // Tested after the append, so that a last line without a line break is still written; leaving
    // here also keeps npos out of start = end + 1.
    if (end == std::string_view::npos) return lines;
  }
}

// The lines of the verbs that scripts run and that the command line runs as well (or not).
std::string ScriptVerbs(bool onCommandLine) {
  std::string lines;
  for (const Verb& verb : kVerbs) {
    // The two values of onCommandLine split the script verbs into separate lists; a verb without
    // kScripts appears in neither.
    if ((verb.contexts & kScripts) != 0 && ((verb.contexts & kCommandLine) != 0) == onCommandLine)
      lines += VerbLines(verb);
  }
  return lines;
}

// The lines of the block verbs, which only script files hold.
std::string BlockVerbs() {
  std::string lines;
  for (const Verb& verb : kVerbs) {
    if ((verb.contexts & kScriptBlock) != 0) lines += VerbLines(verb);
  }
  return lines;
}

// The words, kVerbIndent in, separated by gap and wrapped to lines of at most kColumns columns.
template <typename Words>
std::string WordLines(const Words& words, std::string_view gap) {
  constexpr size_t kColumns = 80;
  std::string lines, line;
  for (const std::string_view word : words) {
    if (!line.empty() && line.size() + gap.size() + word.size() > kColumns) {
      lines += line + "\n";
      line.clear();
    }
    line.append(line.empty() ? std::string(kVerbIndent) : std::string(gap)).append(word);
  }
  return lines + line + "\n";
}

std::string PropertyLines() {
  std::vector<std::string_view> names;
  for (const PropertyField& field : kPropertyFields) names.push_back(field.name);
  return WordLines(names, "  ");
}

std::string OperatorLines() {
  std::vector<std::string> words;
  for (const OperatorWord& op : kOperators)
    words.push_back(std::string(op.word) + "  " + std::string(op.help));
  return WordLines(std::vector<std::string_view>(words.begin(), words.end()), "    ");
}

std::string KeyLines() {
  std::vector<std::string_view> names;
  for (const Key& key : kKeys) names.push_back(key.name);
  return WordLines(names, "  ");
}

// Examples beyond each verb's own: other conditions and the ordinal.
constexpr std::string_view kMoreExamples[] = {
    "click element that className = zl",
    "click element that title have 聚义厅",
    "click element2 that tagName = A",
};

}  // namespace

std::string CommandLanguageSummary() {
  const Verb& click = VerbOfKind(VerbKind::kClick);
  const Verb& set = VerbOfKind(VerbKind::kSet);
  return "Commands:\n"
         "  ACTION that PROPERTY OPERATOR VALUE AND PROPERTY OPERATOR VALUE ...\n"
         "\n"
         "  The first \" that \" ends the action. \"AND \" (upper case, one blank after it)\n"
         "  joins up to " +
         std::to_string(kMaxConditions) +
         " conditions; the element found meets them all. A value runs to\n"
         "  the next \"AND \" or the end of the line and may hold blanks and Chinese text.\n"
         "\n"
         "  Actions of the command line and of scripts (--script FILE, the task list)\n" +
         ScriptVerbs(true) + "  Only in scripts\n" + ScriptVerbs(false) +
         "  Blocks, only in script files (each block ends with its own end)\n" + BlockVerbs() +
         "  Ordinal\n"
         "    element followed by a number N takes the matching element after N others:\n"
         "    click element2 clicks the third match; without a number, the first\n"
         "  Properties\n" +
         PropertyLines() + "  Operators\n" + OperatorLines() + "  Keys\n" + KeyLines() +
         "\n"
         "Examples:\n"
         "  " +
         std::string(click.example) + "\n  " + std::string(set.example) + "\n";
}

std::string CommandExamples() {
  std::string lines;
  for (std::string_view example : kMoreExamples) lines.append(example).append("\n");
  for (const Verb& verb : kVerbs) lines.append(verb.example).append("\n");
  return lines;
}

std::string CommandHelpText() {
  const std::string examples = CommandExamples();
  std::string text = CommandLanguageSummary() + "\nMore examples:\n";
  for (size_t start = 0, end; (end = examples.find('\n', start)) != std::string::npos;
       start = end + 1)
    text += "  " + examples.substr(start, end - start + 1);
  return text;
}
