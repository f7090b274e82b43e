/*
 * Hands script texts to ReadScriptProgramFile, with a fresh CTempDir for each text, and checks the
 * program or the error message that comes back. The first test walks a table of faulty texts, the
 * second checks a text of command lines alone step by step, and the third checks that a deeply
 * nested text is accepted and which names it makes. Line numbers matter throughout, since messages
 * and step sources both carry the line of the file.
 */
#include "tasks/script_program.h"

#include <gtest/gtest.h>

#include "testing/script_program_file.h"

namespace {

// The one secret name in these tests: storing into pw must be refused, while an echo that merely
// uses ${pw} must not be.
bool IsSecret(std::string_view name) { return name == "pw"; }

// Every fault of a file's blocks is one message, named by the line of the file (blank and comment
// lines counted) where it stands; a block without its end is named by its opening line, the
// innermost one left open.
TEST(ScriptProgram, EachFaultIsOneMessageAtItsLineOfTheFile) {
  const struct {
    std::string text;
    std::string error;  // after "PATH:"
  } cases[] = {
      {"end\n", "1: end without a block"},
      {"repeat 2\n  click element that id = a\nend\nend\n", "4: end without a block"},
      {"click element that id = a\n\nrepeat 2\n# a note\nclick element that id = b\n",
       "3: repeat without its end"},
      {"repeat 2\nif that id = a\nend\n", "1: repeat without its end"},
      {"if that id = a\nrepeat 2\nend\n", "1: if without its end"},
      {"repeat 2\nwhile that id = a\nclick element that id = b\n", "2: while without its end"},
      {"else\n", "1: else outside an if"},
      {"repeat 2\nelse\nend\n", "2: else outside an if"},
      {"if that id = a\nrepeat 2\nelse\nend\nend\n", "3: else outside an if"},
      {"if that id = a\nelse\n# again\nelse\nend\n", "4: else after the else of its if"},
      {"if that id = a\nendif\n", "2: Unknown block word: endif"},
      {"End\n", "1: Unknown block word: End"},
      {"  REPEAT 3\nend\n", "1: Unknown block word: REPEAT"},
      {"elseif that id = a\n", "1: Unknown block word: elseif"},
      {"stopped\n", "1: Unknown block word: stopped"},
      {"repeat\nend\n", "1: Bad repeat: the count must be 1 to 100000"},
      {"repeat 0\nend\n", "1: Bad repeat: the count must be 1 to 100000"},
      {"repeat 100001\nend\n", "1: Bad repeat: the count must be 1 to 100000"},
      {"repeat 99999999999\nend\n", "1: Bad repeat: the count must be 1 to 100000"},
      {"repeat -2\nend\n", "1: Bad repeat: the count must be 1 to 100000"},
      {"repeat 2.5\nend\n", "1: Bad repeat: the count must be 1 to 100000"},
      {"repeat ${n}\nend\n", "1: Bad repeat: the count must be 1 to 100000"},
      {"timeout\n", "1: Bad timeout: the seconds must be 0 to 120"},
      {"timeout 121\n", "1: Bad timeout: the seconds must be 0 to 120"},
      {"timeout -1\n", "1: Bad timeout: the seconds must be 0 to 120"},
      {"timeout 5 s\n", "1: Bad timeout: the seconds must be 0 to 120"},
      {"if id = a\nend\n", "1: Bad if: it is written if [not] that ..."},
      {"if that \nend\n", "1: Bad if: it is written if [not] that ..."},
      {"if maybe that id = a\nend\n", "1: Bad if: it is written if [not] that ..."},
      {"if element2 not that id = a\nend\n", "1: Bad if: it is written if [not] that ..."},
      {"while not not that id = a\nend\n", "1: Bad while: it is written while [not] that ..."},
      {"assert not that id = a\n", "1: Bad assert: it is written assert that ..."},
      {"assert\n", "1: Bad assert: it is written assert that ..."},
      {"if that id = a\nelse if that id = b\nend\n", "2: Bad else: nothing may follow it"},
      {"repeat 2\nend repeat\n", "2: Bad end: nothing may follow it"},
      {"stop now\n", "1: Bad stop: nothing may follow it"},
      {"store innerText element that id = a\n", "1: Bad store: it is written store ... as NAME"},
      {"store innerText element that id = a as my-name\n",
       "1: Bad store: it is written store ... as NAME"},
      {"store colour element that id = a as c\n", "1: Bad store: it is written store ... as NAME"},
      {"store innerText element as c\n", "1: Bad store: it is written store ... as NAME"},
      {"store innerText element that id = a as pw\n", "1: Bad store: pw is the name of a secret"},
      {"store innerText element that id = a as i\n",
       "1: Bad store: i is the pass number of the loops"},
      {"echo\n", "1: Bad echo: it is written echo TEXT"},
      {"echo   \t\n", "1: Bad echo: it is written echo TEXT"},
  };
  for (const auto& c : cases) {
    // The message names no case of the table, so the trace shows which text failed.
    SCOPED_TRACE(c.text);
    CTempDir dir;
    const ScriptFileRead read = ReadScriptProgramFile(dir, c.text, IsSecret);
    EXPECT_FALSE(read.program);
    // The whole message is compared, so a second fault appended to the first would fail the case
    // too.
    EXPECT_EQ(read.error, read.path + ":" + c.error);
  }
}

// Lines whose words only hold block words, or whose first word is a verb, stay command lines:
// a file without block lines is its lines as the queue has always taken them.
TEST(ScriptProgram, AFileWithoutBlockLinesIsItsLinesInOrder) {
  const std::string text =
      "click element that innerText have end\n"
      "# repeat 3\n"
      "\n"
      "  innerText element that id = if\r\n"
      "wait until that title = stop\n"
      "set element = [repeat 2] that id = while\n";
  CTempDir dir;
  const ScriptFileRead read = ReadScriptProgramFile(dir, text);
  // An assertion rather than an expectation, because the lines below dereference the program.
  ASSERT_TRUE(read.program) << read.error;
  EXPECT_FALSE(read.program->HasBlocks());
  EXPECT_TRUE(read.program->madeNames.empty());
  std::vector<std::pair<std::string, std::string>> steps;
  for (const ScriptStep& step : read.program->steps) {
    EXPECT_EQ(step.kind, ScriptStepKind::kLine);
    // The path differs with the temporary directory; cut off, it leaves ":4" of "PATH:4".
    steps.emplace_back(step.text, step.source.substr(read.path.size()));
  }
  EXPECT_EQ(steps, (std::vector<std::pair<std::string, std::string>>{
                       {"click element that innerText have end", ":1"},
                       {"  innerText element that id = if", ":4"},
                       {"wait until that title = stop", ":5"},
                       {"set element = [repeat 2] that id = while", ":6"},
                   }));
}

// Blocks nest deeper than scripts need, every form of each block line is read, and the names
// that the script makes itself are known before it runs (a secret's name that it only uses is
// not among them).
TEST(ScriptProgram, ReadsEveryFormNestedDeep) {
  // Even levels open an if and odd ones a repeat, ten of each, so both kinds stand inside the
  // other.
  std::string text;
  for (int level = 0; level < 20; ++level) text += level % 2 ? "repeat 2\n" : "if that id = a\n";
  // The inner blocks use not with and without an element word, tabs and spaces as indents, an if
  // whose first branch is empty, and a repeat at its upper bound of 100000 with nothing in it.
  text +=
      "while not element2 that className = row AND id != x\n"
      "\twhile that id = a\n"
      "    store outerHTML element3 that id = a as found_1\n"
      "    echo ${found_1} and ${pw}\n"
      "  end\n"
      "end\n"
      "if not that id = b\n"
      "else\n"
      "  assert element that id = a\n"
      "  stop\n"
      "end\n"
      "repeat 100000\n"
      "end\n";
  // One end for each of the 20 blocks opened above; the two counts must stay equal or the text
  // becomes a fault.
  for (int level = 0; level < 20; ++level) text += "end\n";
  CTempDir dir;
  const ScriptFileRead read = ReadScriptProgramFile(dir, text, IsSecret);
  ASSERT_TRUE(read.program) << read.error;
  EXPECT_TRUE(read.program->HasBlocks());
  // "i" comes from the loops and found_1 from the store line; pw is only echoed, so it must be
  // absent.
  EXPECT_EQ(read.program->madeNames, (std::set<std::string, std::less<>>{"found_1", "i"}));
}

}  // namespace
