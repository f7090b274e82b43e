/*
 * Shows the task table as a list and hands the chosen row's script to the callback. The number
 * stored in each list row is its index in the table, so refreshing, queueing and copying read the
 * table as it is at that moment. The table is held by reference and must outlive the window.
 */
#include "app/task_list_dlg.h"

#include "app/task_row.h"

CTaskListDlg::CTaskListDlg(Gtk::Window& parent, const CTaskTable& tasks,
                           std::function<void(const std::string&)> queueLines)
    : m_tasks(tasks),
      m_queueLines(std::move(queueLines)),
      m_store(Gtk::ListStore::create(m_columns)) {
  set_title("任务列表");
  set_transient_for(parent);
  set_default_size(420, 480);
  m_view.set_model(m_store);
  m_view.append_column("序号", m_columns.row);
  m_view.append_column("组", m_columns.group);
  m_view.append_column("项目", m_columns.item);
  AddLevelColumn();
  m_view.set_name("task-list");
  // False connects the handler ahead of the tree view's own, so Ctrl+C is seen here first.
  m_view.signal_key_press_event().connect(sigc::mem_fun(*this, &CTaskListDlg::OnListKey), false);
  m_scroll.add(m_view);
  m_scroll.set_vexpand(true);
  m_btnUpgrade.signal_clicked().connect([this] { QueueChosen(false); });
  m_btnCheck.signal_clicked().connect([this] { QueueChosen(true); });
  m_buttons.set_layout(Gtk::BUTTONBOX_END);
  m_buttons.pack_start(m_btnUpgrade);
  m_buttons.pack_start(m_btnCheck);
  m_box.set_border_width(6);
  m_box.pack_start(m_scroll);
  m_box.pack_start(m_buttons, Gtk::PACK_SHRINK);
  add(m_box);
  FillRows();
  show_all_children();
}

void CTaskListDlg::AddLevelColumn() {
  m_levelColumn.add_attribute(m_levelCell.property_text(), m_columns.level);
  // An insensitive cell is drawn greyed, which sets the hint apart from a real level.
  m_levelColumn.add_attribute(m_levelCell.property_sensitive(), m_columns.levelKnown);
  m_view.append_column(m_levelColumn);
}

void CTaskListDlg::FillRows() {
  for (int n = 0; n < m_tasks.m_nTaskCount; ++n) {
    const TaskEntry& task = m_tasks.m_tasks[n];
    Gtk::TreeModel::Row row = *m_store->append();
    row[m_columns.row] = n;
    row[m_columns.group] = task.group;
    row[m_columns.item] = TaskItem(task);
    ShowLevel(row);
  }
  // A first choice lets the buttons work at once.
  if (m_tasks.m_nTaskCount > 0) m_view.get_selection()->select(m_store->children().begin());
}

void CTaskListDlg::RefreshLevels() {
  for (Gtk::TreeModel::Row row : m_store->children()) ShowLevel(row);
}

void CTaskListDlg::ShowLevel(Gtk::TreeModel::Row row) {
  const LevelCell cell = TaskLevelCell(m_tasks.m_tasks[row[m_columns.row]]);
  if (row[m_columns.level] != cell.text) row[m_columns.level] = cell.text;
  // levelKnown is the opposite of hint, so equal values mean it is out of date. A new row starts
  // with false: without a hint it turns true, with one it stays. Unchanged values are not written,
  // as each write signals a row change.
  if (row[m_columns.levelKnown] == cell.hint) row[m_columns.levelKnown] = !cell.hint;
}

void CTaskListDlg::QueueChosen(bool check) {
  Gtk::TreeModel::iterator chosen = m_view.get_selection()->get_selected();
  if (!chosen) return;
  const TaskEntry& task = m_tasks.m_tasks[(*chosen)[m_columns.row]];
  m_queueLines(check ? task.checkScript : task.upgradeScript);
}

bool CTaskListDlg::OnListKey(GdkEventKey* key) {
  bool copy =
      (key->state & GDK_CONTROL_MASK) && (key->keyval == GDK_KEY_c || key->keyval == GDK_KEY_C);
  if (!copy) return false;
  Gtk::TreeModel::iterator chosen = m_view.get_selection()->get_selected();
  // With no row chosen the key still counts as handled, and the clipboard keeps its content.
  if (!chosen) return true;
  int row = (*chosen)[m_columns.row];
  Gtk::Clipboard::get()->set_text(TaskRowText(row, m_tasks.m_tasks[row]));
  return true;
}
