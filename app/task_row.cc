/*
 * Turns a task entry into the texts the list shows, with a hint in place of an empty level that a
 * check can fill.
 */
#include "app/task_row.h"

#include "engine/parse_command.h"

std::string TaskItem(const TaskEntry& task) {
  if (!task.name.empty()) return task.name;
  const std::string& script = task.upgradeScript;
  size_t first = script.find('\n');
  if (first == std::string::npos) return {};
  size_t end = script.find('\n', first + 1);
  // Without a second line break end is npos, and the huge length makes substr take the rest of the
  // script.
  ParsedCommand line = ParseCommand(script.substr(first + 1, end - first - 1));
  if (line.conditionCount == 0) return {};
  return line.conditions[line.conditionCount - 1].value;
}

std::string TaskRowText(int row, const TaskEntry& task) {
  return std::to_string(row) + "\t" + std::to_string(task.group) + "\t" + TaskItem(task) + "\t" +
         task.levelText;
}

LevelCell TaskLevelCell(const TaskEntry& task) {
  if (!task.levelText.empty() || task.checkScript.empty()) return {task.levelText, false};
  return {"未检查：排队检查读取等级", true};
}
