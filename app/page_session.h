#pragma once

#include <gtkmm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/page_dialog_log.h"
#include "app/page_outline.h"
#include "app/pixel_container.h"
#include "app/queue_view.h"
#include "app/recorder.h"
#include "app/script_run.h"
#include "app/window_panes.h"
#include "browser/cookie_saver.h"
#include "browser/explorer.h"
#include "browser/glib_timer.h"
#include "browser/page_bridge.h"
#include "browser/view_input.h"
#include "browser/webkit_cookie_store.h"
#include "engine/execute_command.h"
#include "engine/level_rows.h"
#include "engine/script_variables.h"
#include "files/record_file.h"
#include "log/activity_log.h"
#include "log/clock.h"
#include "tasks/queue_runner.h"

// What a page session works with of the window that shows it and of the run; each outlives the
// session.
struct PageSessionSeams {
  Gtk::Window& window;      // the window whose input reaches the view; the recorder's parent
  CPixelContainer& client;  // the view's container, where the outline is put above it
  CWindowPanes& panes;      // the information pane, and both panes held during a page operation
  CActivityLog& log;
  ILog& shownLog;  // the log with the values of the variables concealed
  IClock& clock;
  ILevelRows& levels;  // what "update level N" lines set
  const CVariables& variables;
};

// The page of the window and what happens in it: the view (the explorer) with its page bridge,
// its keys and the outline over it, the page guard that lets one page operation run at a time,
// and the work that operates the page under that guard: the command line's commands, the queue
// with the script run that fills it, the inspector's and the recorder's presses and keys, which
// the event filter sees before the page does, and the login cookie of the start address.
class CPageSession {
 public:
  // The outline goes into seams.client, which must hold no child yet. The login cookie is that of
  // startUrl; its file, and the file that the record switch writes into when no other was given,
  // are in profileDir (with its trailing separator).
  CPageSession(const PageSessionSeams& seams, std::string startUrl, std::string profileDir);
  ~CPageSession();
  CPageSession(const CPageSession&) = delete;
  CPageSession& operator=(const CPageSession&) = delete;

  // What the session tells the window. onQueueChanged: the queue's lines, its pause or the frame
  // searched may have changed.
  std::function<void()> onQueueChanged;
  // The inspector proposes lines for the command line (a frame line first).
  std::function<void(const std::string& lines)> onProposal;
  // The address that a new window was asked for.
  std::function<void(const std::string& url)> onNewWindow;
  // A script run that ends the program is done, with no load left to wait for.
  std::function<void()> onScriptDone;
  // A recording has ended, or could not start.
  std::function<void()> onRecordingEnded;

  // The view's widget, for the window's layout.
  Gtk::Widget& ViewWidget() { return m_explorer.Widget(); }

  // Starts the queue's timer, hands the saved login cookie to the view and loads the start page.
  void Open();
  // Loads url as given; its load starts a new web process where the last one has ended.
  void Navigate(const std::string& url);
  // Runs a command of the command line under the guard, logged; busy while the page is held.
  ExecResult ExecuteCommand(const std::string& line);

  bool InPageOperation() const { return m_bInPageOperation; }
  // Runs work once the page operation that runs has ended; a later call takes the place of work
  // that still waits.
  void AfterPageOperation(std::function<void()> work) { m_afterOperation = std::move(work); }

  // The queue.
  void QueueLines(const std::string& lines);
  void QueueAfterFirstLoad(ScriptPlan plan);
  bool QueueIdle() const { return m_queue.Idle(); }
  bool QueuePaused() const { return m_queue.Paused(); }
  // Pausing takes effect between lines: a line that runs now finishes, the rest stay queued.
  void PauseQueue(bool pause);
  // Drops the queued lines by hand: the script run counts them as not done.
  void ClearQueue();
  // Drops the queued lines as the window closes.
  void DropQueue();
  // The subtitle of the window (see QueueStateText).
  std::string QueueStateText() const;
  // Saves a picture of the page into dir for each line of the script not done.
  void ScreenshotsOnErrorIn(std::string dir) { m_strScreenshotDir = std::move(dir); }
  // The pause after each line of a script (--pace); the lines of the task list keep theirs.
  void PaceScriptLines(int ms) { m_queue.SetPace(ms); }
  // How long a queued line whose element is not found is tried again (--timeout).
  void RetryNotFoundFor(int seconds) { m_queue.SetTimeout(seconds); }
  // Saves the page's downloads into dir; none is downloaded while it is empty.
  void DownloadsIn(std::string dir) { m_explorer.SetDownloadDirectory(std::move(dir)); }

  // The recorder: the menu's switch, a file recorded into from the start, and the window of such
  // a recording.
  bool IsRecording() const { return m_recorder.IsRecording(); }
  void SwitchRecording(bool on) { m_recorder.Switch(on); }
  void RecordFromStart(CRecordFile file) { m_recorder.RecordFromStart(std::move(file)); }
  void ShowRecording() { m_recorder.ShowIfRecording(); }

  // Saves the cookie file as the window closes, when no page operation runs.
  void SaveCookieAtClose();
  // Ends the session with the window (endedFromOutside: by a signal): the recording ends, a
  // script run reports, the queue stops and no page operation starts again.
  void End(bool endedFromOutside);
  // The exit status: 1 when a close from outside (endedFromOutside) left queued lines (or a block
  // script's actions) unrun, else
  // the script run's.
  int ExitCode(bool endedFromOutside) const;

 private:
  // Runs one page operation under the guard; false when one is already running or the session
  // has ended.
  template <typename F>
  bool Guarded(F&& work);
  // Holds the guard around work without the checks of Guarded: at the start and the close,
  // which run outside every page operation.
  void HoldingGuard(const std::function<void()>& work);

  void ConnectExplorer();
  void OnLoadFinished();
  // Sets the view's answering of the page's dialogs and tells the window.
  void ShowQueueState();
  void OnTimer();
  // Whether the end of a script run that is done waits for the view's load.
  bool EndWaitsForLoad();
  LineOutcome RunQueuedCommand(std::string line);
  // Searches the conditions of a block script's if, while or assert line.
  LineOutcome CheckScriptCondition(const ScriptAction& action);
  LineOutcome FindQueuedElement(const std::string& line);
  void OnQueuedLineEnded(LineOutcome outcome, const std::string& source);
  void SaveErrorScreenshot(const std::string& source);
  void EchoPropertyRead(std::string_view property, const std::string& text);
  void RestartGoneWebProcess();
  // Saves the cookie file; a reason it was not saved is logged once, not at every change.
  void SaveCookieFile();
  void WriteLog(std::string text) { m_shownLog.WriteLog(std::move(text)); }

  // The window's input, before GTK hands it on.
  static void EventFilter(GdkEvent* event, gpointer self);
  bool PreTranslateMessage(GdkEvent* event);
  // A modal dialog (the about box), an open menu or a list's menu holds the input.
  bool InputHeldElsewhere() const;
  // The point of the view that a press lands on, when the page will see the press.
  std::optional<ViewPoint> PressOnView(GdkEvent* event);
  // The name of a key press that goes to the page and may take the focus away from a field or
  // submit it (Enter, Tab, or a name that no line presses, Shift+Tab), or "".
  std::string KeyLeavingField(GdkEvent* event);
  // Records such a key before the page sees it.
  void RecordKeyLeavingField(GdkEvent* event);
  // The right press inspects the element at point; true when it showed one.
  bool InspectAt(const ViewPoint& point);

  Gtk::Window& m_window;
  CWindowPanes& m_panes;
  CActivityLog& m_log;
  ILog& m_shownLog;
  IClock& m_clock;
  ILevelRows& m_levels;
  const CVariables& m_variables;
  const std::string m_startUrl;
  const std::string m_strProfileDir;

  CExplorer m_explorer;
  CPageBridge m_page;
  CViewInput m_viewInput{m_explorer.View(), m_page};
  CPageOutline m_outline;
  CommandContext m_context;
  CQueueView m_queueView{m_explorer};
  CPageDialogLog m_dialogLog{m_log};
  CWebKitCookieStore m_cookies;
  CCookieSaver m_cookieSaver;
  // The reason the cookie file was last not saved, logged when it changes.
  std::string m_strCookieProblem;

  bool m_bInPageOperation = false;
  bool m_bEnded = false;
  std::function<void()> m_afterOperation;
  bool m_bConsumeRightRelease = false;

  CGlibTimer m_timer0;
  CQueueRunner m_queue;
  // The script given at start, queued after the first load of the start page; the timer is that
  // load's time-out, then the pause between passes.
  CGlibTimer m_firstLoadTimer;
  CScriptRun m_scriptRun;
  std::optional<std::chrono::steady_clock::time_point> m_endWaitStarted;
  std::string m_strScreenshotDir;
  // The head line has been tried and is tried again: it was logged then, which is enough with a
  // timeout.
  bool m_bHeadTried = false;

  CRecorder m_recorder;
};
