/*
 * Builds the help text for the command language as plain strings. The lists of verbs, properties
 * and operators are generated from the tables in engine/vocabulary.h, so a new table entry reaches
 * the help by itself, while the surrounding prose and the examples are written by hand. The
 * summary stands alone or, with the indented examples after it, forms the text of the help window.
 * Nothing is cached: each call builds its text anew.
 */
#include "engine/command_help.h"

#include <algorithm>
#include <string_view>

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

std::string PropertyLine() {
  std::string line = std::string(kVerbIndent);
  for (const PropertyField& field : kPropertyFields) {
    // The line is longer than the indent once a name has been added, so the separator comes only
    // between names.
    line.append(line.size() > kVerbIndent.size() ? "  " : "").append(field.name);
  }
  return line + "\n";
}

std::string OperatorLine() {
  std::string line = std::string(kVerbIndent);
  for (const OperatorWord& op : kOperators) {
    // Four blanks part the operators, two part a word from its help, which keeps the pairs
    // readable on one line.
    line.append(line.size() > kVerbIndent.size() ? "    " : "")
        .append(op.word)
        .append("  ")
        .append(op.help);
  }
  return line + "\n";
}

}  // namespace

std::string CommandLanguageSummary() {
  // The limit of ten conditions is typed into this prose and does not follow kMaxConditions. Tests
  // hold every line to 80 columns, counting a Chinese character as two.
  return "Commands:\n"
         "  ACTION that PROPERTY OPERATOR VALUE AND PROPERTY OPERATOR VALUE ...\n"
         "\n"
         "  The first \" that \" ends the action. \"AND \" (upper case, one blank after it)\n"
         "  joins up to ten conditions; the element found meets them all. A value runs to\n"
         "  the next \"AND \" or the end of the line and may hold blanks and Chinese text.\n"
         "\n"
         "  Actions of the command line and of scripts (--script FILE, the task list)\n" +
         ScriptVerbs(true) + "  Only in scripts\n" + ScriptVerbs(false) +
         "  Ordinal\n"
         "    element followed by a number N takes the matching element after N others:\n"
         "    click element2 clicks the third match; without a number, the first\n"
         "  Properties\n" +
         PropertyLine() + "  Operators\n" + OperatorLine() +
         "\n"
         "Examples:\n"
         "  click element that className = send-btn5 AND outerHTML have 开始升级\n"
         "  set element = [alice] that id = username\n";
}

std::string CommandExamples() {
  // Each example, the last included, must end in a line break, because CommandHelpText copies only
  // up to the last one. A test also looks for each in the README, indented by four blanks.
  return "click element that className = zl\n"
         "click element that title have 聚义厅\n"
         "click element that className = send-btn5 AND outerHTML have 开始升级\n"
         "click element2 that tagName = A\n"
         "select 2 element that id = troop\n"
         "set element = [ 同心协力 ] that id = slogan\n"
         "fill element = [今晚出兵] that tagName = TEXTAREA\n"
         "press Enter element that id = password\n"
         "innerText element that className = resources resources_1\n"
         "update level 3 that title have 聚义厅\n"
         "wait\n";
}

std::string CommandHelpText() {
  const std::string examples = CommandExamples();
  std::string text = CommandLanguageSummary() + "\nMore examples:\n";
  for (size_t start = 0, end; (end = examples.find('\n', start)) != std::string::npos;
       start = end + 1)
    text += "  " + examples.substr(start, end - start + 1);
  return text;
}
