#pragma once

#include <array>
#include <string>

#include "engine/level_rows.h"

// One row of the task table: an upgrade script and a check script in the command language
// (lines ended by "\n"), a group number, the level text last recorded for the row and the
// game's name for what the row upgrades (empty when the row does not know it).
struct TaskEntry {
  std::string upgradeScript;
  int group = 0;
  std::string levelText;
  std::string checkScript;
  std::string name;
};

constexpr int kMaxTasks = 1024;

// The built-in automation tasks of the main window. Rows are only ever appended.
class CTaskTable : public ILevelRows {
 public:
  // Appends a row; the check pattern's "%d" becomes the row's own index. A row beyond kMaxTasks
  // is dropped.
  void AddTask(std::string upgradeScript, int group, std::string checkPattern,
               std::string name = {});
  // Sets the count to 0 and adds the 32 built-in rows.
  void AddBuiltInTasks();

  // The rows in use: "update level N" records into row N's level text.
  int LevelRowCount() const override;
  // Keeps the first kMaxPaneChars (4,096) characters of level, all that the task list shows: a
  // page's megabyte of title would make the levels file unwieldy.
  void SetLevelText(int row, std::string level) override;

  std::array<TaskEntry, kMaxTasks> m_tasks;
  int m_nTaskCount = 0;
};
