#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/client_windows.h"
#include "app/command_help_dlg.h"
#include "app/command_line.h"
#include "app/page_session.h"
#include "app/pixel_container.h"
#include "app/resource.h"
#include "app/script_run.h"
#include "app/task_list_dlg.h"
#include "app/text_pane.h"
#include "app/window_panes.h"
#include "app/window_settings.h"
#include "engine/script_variables.h"
#include "files/record_file.h"
#include "layout/anchor_layout.h"
#include "layout/splitter_bar.h"
#include "log/activity_log.h"
#include "log/clock.h"
#include "tasks/task_table.h"

class CSplitterWidget;

// The main window: the address line, the command line, the information and log panes, its menu
// and its handlers, the layout of its children and the close. The page it shows, and all that
// operates it, is its page session's (CPageSession).
class CVelmoraDlg : public Gtk::Window {
 public:
  // The files of the run (cookie, log files, history, task levels, window settings) are in
  // profileDir, a directory with its trailing separator.
  CVelmoraDlg(std::string startUrl, std::string profileDir);
  ~CVelmoraDlg() override;

  // Shows the window and runs until it ends. The result is the exit status of a script run
  // with exitWhenDone (0: every line done, 1 otherwise), else 0.
  int DoModal();

  // Lines that the queue works off once the start page has loaded for the first time, as the
  // plan says.
  void QueueAfterFirstLoad(ScriptPlan plan) { m_session.QueueAfterFirstLoad(std::move(plan)); }
  // The values of ${NAME} in queued lines.
  void SetVariables(CVariables variables) { m_variables = std::move(variables); }
  // Saves a picture of the page into dir for each line of the script not done.
  void ScreenshotsOnErrorIn(std::string dir) { m_session.ScreenshotsOnErrorIn(std::move(dir)); }
  void PaceScriptLines(int ms) { m_session.PaceScriptLines(ms); }
  void RetryNotFoundFor(int seconds) { m_session.RetryNotFoundFor(seconds); }
  // Saves the page's downloads into dir; none is downloaded while it is empty.
  void DownloadsIn(std::string dir) { m_session.DownloadsIn(std::move(dir)); }
  // The title names the profile of another account than the default one.
  void ShowProfileName(const std::string& name);
  // Also writes each log line to out as it is made.
  void EchoLogTo(std::ostream* out) { m_log.EchoTo(out); }

  // Records into file from the start; the record switch then records into that file again.
  void RecordFromStart(CRecordFile file) { m_session.RecordFromStart(std::move(file)); }

  // A close asked for from outside the window (a signal): carried out as the close box's, saving
  // the profile's files and printing a script run's summary, but never asking anything. The
  // exit status is then 1 when queued lines were left unrun.
  void CloseFromOutside();

 private:
  // Start-up, in its fixed order.
  bool OnInitDialog();
  void AnchorControls();
  void CreateControls();
  void AddPrimaryMenu();
  void LayOutPanes();
  void SaveWindowLayout();
  void OnTaskList();
  void OnCommandHelp();
  // The number of pending lines and a pause in the title bar, and the level texts in the task
  // list.
  void ShowQueueState();
  void OnPauseQueue();
  void OnClearQueue();
  void OnMenuClose();

  // Handlers, connected in ConnectHandlers() like a message map.
  void ConnectHandlers();
  void OnSysCommand(unsigned id);
  void OnSize();
  void OnBtnGoto();
  void OnBtnExecute();
  void OnCancel();
  // Esc, the close box and the menu's close: while the queue holds or runs lines, a question
  // comes first, and the window stays unless the answer is to close.
  void OnCloseRequest();
  void AskBeforeDroppingTheQueue();
  void EndDialog();

  // Puts a proposed command into the command line, selected, with the keyboard there; of lines
  // (a frame line first), the first, the others one by one as each runs.
  void ProposeCommand(const std::string& lines);
  void WriteLog(std::string text);

  // The recorder's switch in the menu.
  bool IsRecording() const { return m_session.IsRecording(); }
  void OnRecordToggled();
  Gtk::CheckMenuItem& RecordSwitch();

  // Dialog items by number.
  std::string GetDlgItemText(int id);
  void SetDlgItemText(int id, const std::string& text);
  Gtk::Widget* DlgItem(int id);

  // The children of the client area by handle, for the layout code.
  Gtk::Widget* Child(WindowHandle window);
  void OnChildMoved(WindowHandle window);

  Glib::RefPtr<Gdk::Pixbuf> m_hIcon;
  CTaskTable m_tasks;
  CSplitterBar m_splitterH;
  CSplitterBar m_splitterV;
  CAnchorLayout m_anchors;
  std::string m_strUrl;

  const std::string m_startUrl;
  const std::string m_strProfileDir;
  // Why a settings file that stands there was not read, for the log.
  std::string m_strSettingsProblem;
  // The layout of the last run; none on a first start, which takes the template's.
  const std::optional<WindowSettings> m_savedLayout;
  // False when the levels file could not be read whole: it is then never written over.
  bool m_bSaveLevels = true;
  // The client area while not maximised, and whether the window is.
  Rect m_normalClient;
  bool m_bMaximized = false;

  // The items of the primary menu, in their order: a check item when checked tells its state
  // at start, and kept names the member that keeps the item for later changes.
  struct MenuAction {
    const char* label;  // with its mnemonic
    void (CVelmoraDlg::*handler)();
    bool (CVelmoraDlg::*checked)() const;
    Gtk::MenuItem* CVelmoraDlg::*kept;
  };
  static const MenuAction kPrimaryMenu[];

  // Controls.
  Gtk::HeaderBar m_header;
  Gtk::MenuButton m_menuButton;
  Gtk::Menu m_primaryMenu;
  Gtk::MenuItem* m_pauseItem = nullptr;
  Gtk::MenuItem* m_recordItem = nullptr;
  CPixelContainer m_client;
  CClientWindows m_children{m_client, [this](WindowHandle window) { return Child(window); },
                            [this](WindowHandle window) { OnChildMoved(window); }};
  Gtk::Entry m_editUrl;
  Gtk::Button m_btnGoto;
  Gtk::Button m_btnExecute;
  CTextPane m_editLog;
  CTextPane m_editInfo;
  Gtk::Entry m_editCommand;
  std::unique_ptr<CSplitterWidget> m_barH;
  std::unique_ptr<CSplitterWidget> m_barV;
  std::unique_ptr<CTaskListDlg> m_taskList;
  std::unique_ptr<CCommandHelpDlg> m_commandHelp;
  std::unique_ptr<Gtk::MessageDialog> m_closeQuestion;
  CCommandLine m_commandLine{m_editCommand};
  CWindowPanes m_panes{m_editInfo, m_editLog};
  std::string m_strProposedLine;  // the proposal's line in the command line
  std::string m_strProposalRest;  // the proposal's lines after it, "" for none

  CSystemClock m_clock;
  CVariables m_variables;
  CActivityLog m_log;
  // Every line the window logs goes through it, so that no value of the variables is shown.
  CConcealingLog m_shownLog;
  // Made before any other child is put into m_client: the outline over its view lies highest.
  CPageSession m_session;

  // The close was answered to go ahead although the queue held lines: they are dropped.
  bool m_bDropQueueOnClose = false;
  bool m_bEnded = false;
  bool m_bClosedFromOutside = false;
};
