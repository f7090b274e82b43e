#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "tasks/task_table.h"

// The task list: every row of the task table with its number, group, item and level text (or,
// while that is empty, a hint that the check fills it). For
// the chosen row the user queues its upgrade script or its check script.
class CTaskListDlg : public Gtk::Window {
 public:
  // queueLines receives the script of the chosen row as it stands in the table.
  CTaskListDlg(Gtk::Window& parent, const CTaskTable& tasks,
               std::function<void(const std::string&)> queueLines);

  // Shows the level texts as they are now in the table.
  void RefreshLevels();

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(row);
      add(group);
      add(item);
      add(level);
      add(levelKnown);
    }
    Gtk::TreeModelColumn<int> row;
    Gtk::TreeModelColumn<int> group;
    Gtk::TreeModelColumn<Glib::ustring> item;
    Gtk::TreeModelColumn<Glib::ustring> level;
    Gtk::TreeModelColumn<bool> levelKnown;  // false: the level column shows the hint, greyed
  };

  void AddLevelColumn();
  void FillRows();
  void ShowLevel(Gtk::TreeModel::Row row);
  void QueueChosen(bool check);
  // Ctrl+C copies the chosen row as "number<TAB>group<TAB>item<TAB>level".
  bool OnListKey(GdkEventKey* key);

  const CTaskTable& m_tasks;
  std::function<void(const std::string&)> m_queueLines;
  Columns m_columns;
  Glib::RefPtr<Gtk::ListStore> m_store;
  Gtk::Box m_box{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::ScrolledWindow m_scroll;
  Gtk::TreeView m_view;
  Gtk::CellRendererText m_levelCell;
  Gtk::TreeViewColumn m_levelColumn{"等级", m_levelCell};
  Gtk::ButtonBox m_buttons;
  Gtk::Button m_btnUpgrade{"排队升级(_U)", true};
  Gtk::Button m_btnCheck{"排队检查(_C)", true};
};
