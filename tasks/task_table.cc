#include "tasks/task_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "log/log_pane.h"

namespace {

// The check pattern with its first "%d" replaced by the row index. The pattern is never used as
// a format string, so any other "%" in it stays as it is.
std::string FillRowIndex(std::string pattern, int row) {
  const std::string::size_type at = pattern.find("%d");
  if (at != std::string::npos) pattern.replace(at, 2, std::to_string(row));
  return pattern;
}

// What an item of the game is reached through: the element that opens its view, the start of the
// condition that picks the item in that view, and whether its level can be read back.
struct ItemKind {
  const char* view;
  const char* selector;
  bool hasLevel;
};

constexpr ItemKind kResourceField{"zy", "className = resources resources_", true};
constexpr ItemKind kBuilding{"cg", "title have ", true};
constexpr ItemKind kFaction{"zl", "innerText = ", false};

struct BuiltInTask {
  int group;
  const ItemKind& kind;
  const char* item;
};

const BuiltInTask kBuiltInTasks[] = {
    {0, kResourceField, "1"},  {0, kResourceField, "7"},  {0, kResourceField, "8"},
    {0, kResourceField, "9"},  {0, kResourceField, "10"}, {0, kResourceField, "12"},
    {1, kResourceField, "2"},  {1, kResourceField, "6"},  {1, kResourceField, "11"},
    {1, kResourceField, "13"}, {2, kResourceField, "3"},  {2, kResourceField, "5"},
    {2, kResourceField, "15"}, {2, kResourceField, "17"}, {3, kResourceField, "0"},
    {3, kResourceField, "4"},  {3, kResourceField, "14"}, {3, kResourceField, "16"},
    {4, kBuilding, "官邸"},    {4, kBuilding, "粮仓"},    {4, kBuilding, "仓库"},
    {4, kBuilding, "兵舍"},    {4, kBuilding, "暗仓"},    {4, kBuilding, "中军帐"},
    {4, kBuilding, "兵器司"},  {4, kBuilding, "校场"},    {4, kBuilding, "招贤馆"},
    {4, kBuilding, "集市"},    {4, kBuilding, "冶铁监"},  {4, kBuilding, "城墙"},
    {4, kBuilding, "聚义厅"},  {5, kFaction, "势力任务"},
};

// The game names a resource field by its kind; the four kinds take turns from field 0 on.
constexpr const char* kFieldKinds[] = {"农田", "伐木场", "采石场", "铁矿"};

// The name the game shows for the item: a building and the faction task are picked by it.
std::string ItemName(const BuiltInTask& task) {
  if (&task.kind != &kResourceField) return task.item;
  return kFieldKinds[std::stoi(task.item) % std::size(kFieldKinds)];
}

constexpr const char* kUpgradeButtonLine =
    "click element that className = send-btn5 AND outerHTML have 开始升级\n";

std::string OpenViewLine(const ItemKind& kind) {
  return std::string("click element that className = ") + kind.view + "\n";
}

std::string UpgradeScript(const BuiltInTask& task) {
  return OpenViewLine(task.kind) + "click element that " + task.kind.selector + task.item + "\n" +
         kUpgradeButtonLine;
}

std::string CheckPattern(const BuiltInTask& task) {
  if (!task.kind.hasLevel) return "";
  return OpenViewLine(task.kind) + "update level %d that " + task.kind.selector + task.item + "\n";
}

}  // namespace

void CTaskTable::AddTask(std::string upgradeScript, int group, std::string checkPattern,
                         std::string name) {
  if (m_nTaskCount < 0 || m_nTaskCount >= kMaxTasks) return;
  TaskEntry& row = m_tasks[m_nTaskCount];
  row.group = group;
  row.upgradeScript = std::move(upgradeScript);
  row.checkScript = FillRowIndex(std::move(checkPattern), m_nTaskCount);
  row.name = std::move(name);
  ++m_nTaskCount;
}

void CTaskTable::AddBuiltInTasks() {
  m_nTaskCount = 0;
  for (const BuiltInTask& task : kBuiltInTasks)
    AddTask(UpgradeScript(task), task.group, CheckPattern(task), ItemName(task));
}

int CTaskTable::LevelRowCount() const { return std::min(m_nTaskCount, kMaxTasks); }

void CTaskTable::SetLevelText(int row, std::string level) {
  level.resize(PaneText(level).size());
  m_tasks[row].levelText = std::move(level);
}
