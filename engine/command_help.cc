#include "engine/command_help.h"

std::string CommandLanguageSummary() {
  return "Commands:\n"
         "  ACTION that PROPERTY OPERATOR VALUE AND PROPERTY OPERATOR VALUE ...\n"
         "\n"
         "  The first \" that \" ends the action. \"AND \" (upper case, one blank after it)\n"
         "  joins up to ten conditions; the element found meets them all. A value runs to\n"
         "  the next \"AND \" or the end of the line and may hold blanks and Chinese text.\n"
         "\n"
         "  Actions of the command line\n"
         "    click element          click the element found\n"
         "    select N element       choose option N (counted from 0) of the list found\n"
         "    set element = [VALUE]  put VALUE into the input field found; the brackets\n"
         "                           keep the blanks at its ends and may be left out\n"
         "    PROPERTY               show that property of the element found\n"
         "  Ordinal\n"
         "    element followed by a number N takes the matching element after N others:\n"
         "    click element2 clicks the third match; without a number, the first\n"
         "  Properties\n"
         "    id  className  title  tagName  innerText  outerText  innerHTML  outerHTML\n"
         "  Operators\n"
         "    =  equal    !=  different    have  contains    no  does not contain\n"
         "  Scripts (--script FILE, the task list) know click and select, and also\n"
         "    update level N that ...  put the level in the title of the element found\n"
         "                             into row N of the task list\n"
         "    wait                     pause for a second\n"
         "\n"
         "Examples:\n"
         "  click element that className = send-btn5 AND outerHTML have 开始升级\n"
         "  set element = [alice] that id = username\n";
}

std::string CommandExamples() {
  return "click element that className = zl\n"
         "click element that title have 聚义厅\n"
         "click element that className = send-btn5 AND outerHTML have 开始升级\n"
         "click element2 that tagName = A\n"
         "select 2 element that id = troop\n"
         "set element = [ 同心协力 ] that id = slogan\n"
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
