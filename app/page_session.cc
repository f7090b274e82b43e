#include "app/page_session.h"

#include <gdk/gdkkeysyms.h>

#include <iostream>
#include <utility>

#include "app/queue_state.h"
#include "browser/cookie_file.h"
#include "engine/command_steps.h"
#include "engine/inspect_element.h"
#include "engine/run_queued_command.h"
#include "engine/vocabulary.h"
#include "log/log_pane.h"

namespace {

// The file that the record switch writes into when no --record file was given.
constexpr char kDefaultRecordFile[] = "record.txt";
constexpr int kQueueTimerPeriodMs = 300;

constexpr char kMsgNewWebProcess[] = "The page's web process had ended: starting a new one";

// True when window is ancestor or lies inside it.
bool IsWithinWindow(GdkWindow* window, GdkWindow* ancestor) {
  for (; window != nullptr; window = gdk_window_get_parent(window))
    if (window == ancestor) return true;
  return false;
}

}  // namespace

CPageSession::CPageSession(const PageSessionSeams& seams, std::string startUrl,
                           std::string profileDir)
    : m_window(seams.window),
      m_panes(seams.panes),
      m_log(seams.log),
      m_shownLog(seams.shownLog),
      m_clock(seams.clock),
      m_levels(seams.levels),
      m_variables(seams.variables),
      m_startUrl(std::move(startUrl)),
      m_strProfileDir(std::move(profileDir)),
      m_page(m_explorer.View()),
      m_outline(m_page, seams.client, m_explorer.Widget()),
      m_context{m_page, m_panes, m_shownLog, m_viewInput},
      m_cookies(m_explorer.CookieManager()),
      m_cookieSaver(m_explorer.CookieManager(),
                    [this] { return Guarded([this] { SaveCookieFile(); }); }),
      m_timer0([this] { OnTimer(); }),
      m_queue(
          m_timer0, m_clock, [this](const std::string& text) { WriteLog(text); },
          [this](std::string line) { return RunQueuedCommand(std::move(line)); },
          [this](const std::string& line) { return FindQueuedElement(line); },
          [this](LineOutcome outcome, const std::string& source) {
            m_dialogLog.EndOfLine();
            OnQueuedLineEnded(outcome, source);
          }),
      m_firstLoadTimer([this] {
        m_scriptRun.OnTimer();
        ShowQueueState();
      }),
      m_scriptRun(
          m_queue,
          [this](const std::string& lines, const std::vector<std::string>& sources) {
            m_queue.Append(lines, sources);
            ShowQueueState();
          },
          m_firstLoadTimer, m_log, std::cout),
      m_recorder(
          m_window, m_page, m_page, m_log, m_strProfileDir + kDefaultRecordFile,
          [this](const std::function<void()>& work) { return Guarded(work); },
          [this] {
            if (onRecordingEnded) onRecordingEnded();
          }) {
  m_queue.SetExpand([this](std::string_view line) {
    return m_scriptRun.VariablesWith(m_variables).Expand(line);
  });
  m_scriptRun.LogVerdictsTo(m_shownLog);
  m_page.onTopFrameAgain = [this] {
    WriteLog("The page loaded: commands search its top frame again");
    ShowQueueState();
  };
  ConnectExplorer();
  gdk_event_handler_set(&CPageSession::EventFilter, this, nullptr);
}

CPageSession::~CPageSession() {
  m_timer0.Kill();
  gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                        nullptr);
}

void CPageSession::ConnectExplorer() {
  m_explorer.onNewWindow3 = [this](const std::string& url) {
    if (onNewWindow) onNewWindow(url);
  };
  m_explorer.onLoadChanged = [this](WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_FINISHED) OnLoadFinished();
  };
  m_explorer.onLoadFailed = [this](const std::string& url, const std::string& reason) {
    WriteLog("Load failed: " + url + ": " + reason);
  };
  m_explorer.onDownload = [this](const std::string& message) { WriteLog(message); };
  m_explorer.onScriptDialogAnswered = [this](const std::string& message) {
    m_dialogLog.Answered(message);
  };
}

void CPageSession::Open() {
  m_timer0.Set(kQueueTimerPeriodMs);
  RemoveLeftoverCookieFiles(m_strProfileDir);
  std::string problem;
  int skipped = 0;
  HoldingGuard([&] { skipped = RestoreCookie(m_cookies, m_strProfileDir, m_startUrl, &problem); });
  if (!problem.empty()) WriteLog("Cookie file ignored: " + problem);
  if (skipped > 0)
    WriteLog("Cookie pairs with control characters skipped: " + std::to_string(skipped));
  Navigate(m_startUrl);
}

void CPageSession::Navigate(const std::string& url) {
  // The new address's load starts the new web process.
  if (m_explorer.WebProcessGone()) WriteLog(kMsgNewWebProcess);
  m_explorer.Navigate(url);
}

void CPageSession::OnLoadFinished() {
  m_queueView.OnLoadFinished();
  m_scriptRun.OnFirstLoad();
  ShowQueueState();  // a script that queued nothing no longer has its dialogs answered
}

template <typename F>
bool CPageSession::Guarded(F&& work) {
  if (m_bInPageOperation || m_bEnded) return false;
  m_bInPageOperation = true;
  // The panes change once the operation ends, so that its page calls wait for no frame.
  m_panes.DeferUpdates();
  work();
  m_panes.ApplyDeferred();
  m_bInPageOperation = false;
  if (m_afterOperation) std::exchange(m_afterOperation, nullptr)();
  return true;
}

void CPageSession::HoldingGuard(const std::function<void()>& work) {
  m_bInPageOperation = true;
  work();
  m_bInPageOperation = false;
}

// A command that finds the page held by another operation (a queued line) is busy too.
ExecResult CPageSession::ExecuteCommand(const std::string& line) {
  ExecResult code = EXEC_BUSY;
  const bool ran = Guarded([&] {
    RestartGoneWebProcess();
    std::string result;
    code = ::ExecuteCommand(m_context, line, result, true);
    if (code != EXEC_BUSY) m_outline.ShowLastElement();
  });
  if (!ran) {
    WriteLog(line);
    WriteLog(std::string(kMsgBusy));
  }
  m_dialogLog.EndOfLine();
  ShowQueueState();  // the frame searched may have changed
  return code;
}

void CPageSession::QueueLines(const std::string& lines) {
  m_queue.Append(lines);
  ShowQueueState();
}

void CPageSession::QueueAfterFirstLoad(ScriptPlan plan) {
  m_scriptRun.QueueAfterFirstLoad(std::move(plan));
  ShowQueueState();
}

void CPageSession::PauseQueue(bool pause) {
  m_queue.Pause(pause);
  WriteLog(pause ? "Queue paused" : "Queue resumed");
  ShowQueueState();
}

void CPageSession::ClearQueue() {
  const int dropped = m_queue.Clear();
  m_bHeadTried = false;
  m_scriptRun.OnQueueCleared(dropped);
  WriteLog("Queue cleared: " + std::to_string(dropped) + " lines dropped");
  ShowQueueState();
}

void CPageSession::DropQueue() {
  WriteLog("Queue dropped: " + std::to_string(m_queue.Clear()) + " lines");
}

std::string CPageSession::QueueStateText() const {
  return ::QueueStateText(m_queue.PendingLines(), m_queue.Paused(), m_page.CurrentFrame());
}

void CPageSession::ShowQueueState() {
  // Nobody may have to answer a page's dialog before the queue can go on, nor before the start
  // page that a script waits for has loaded.
  m_explorer.SetAnswerScriptDialogs(
      (m_queue.PendingLines() > 0 || m_scriptRun.AwaitingFirstLoad()) && !m_queue.Paused());
  if (onQueueChanged) onQueueChanged();
}

void CPageSession::OnTimer() {
  // The load that a queued line started comes first; the timer ticks on meanwhile.
  if (m_queueView.AwaitingLoad()) return;
  // The messages of a script's line name it on standard output.
  const std::string& source = m_queue.HeadSource();
  m_log.SetEchoPrefix(source.empty() ? "" : source + ": ");
  // A tick that finds a page operation running starts nothing; the timer brings it again.
  if (Guarded([&] { m_queue.OnTimer(CQueueRunner::kQueueTimerId); })) ShowQueueState();
  m_log.SetEchoPrefix("");
  m_scriptRun.OnQueueIdle();
  if (m_scriptRun.Done() && !m_bEnded && !EndWaitsForLoad() && onScriptDone) onScriptDone();
}

// A run that is done still waits for the load that its last line started (a form submitted with
// a key or a click), as long as a load may take, so that the page it led to comes and its login is
// saved.
bool CPageSession::EndWaitsForLoad() {
  const auto now = std::chrono::steady_clock::now();
  if (!m_page.Busy()) {
    m_endWaitStarted.reset();
    return false;
  }
  if (!m_endWaitStarted) m_endWaitStarted = now;
  return now - *m_endWaitStarted < CQueueView::kLoadTimeout;
}

LineOutcome CPageSession::RunQueuedCommand(std::string line) {
  RestartGoneWebProcess();
  if (const ScriptAction* action = m_scriptRun.ActionAtHead()) {
    if (action->kind == ScriptAction::Kind::kCheck) return CheckScriptCondition(*action);
    if (action->kind == ScriptAction::Kind::kEcho) {
      WriteLog(action->line);
      return LineOutcome::kDone;
    }
    if (action->kind == ScriptAction::Kind::kTimeout) {
      WriteLog(action->line);
      m_queue.SetTimeout(action->seconds);
      return LineOutcome::kDone;
    }
  }
  const CVariables variables = m_scriptRun.VariablesWith(m_variables);
  const bool mayRetry = m_queue.MayRetryNotFound();
  const QueueSeams seams{&m_queueView, &variables,
                         [this](std::string_view property, const std::string& text) {
                           EchoPropertyRead(property, text);
                           m_scriptRun.HearRead(text);
                         },
                         mayRetry, m_bHeadTried && m_queue.HasTimeout()};
  const LineOutcome outcome = ::RunQueuedCommand(m_context, m_levels, std::move(line), seams);
  m_bHeadTried = outcome == LineOutcome::kBusy;
  if (outcome != LineOutcome::kBusy) m_outline.ShowLastElement();
  return outcome;
}

// The block line is logged before its search, as a command line is before its action.
LineOutcome CPageSession::CheckScriptCondition(const ScriptAction& action) {
  // An assertion that may be tried again (--timeout) explains its miss only once the time is up.
  const bool mayRetry = action.explainMiss && m_queue.MayRetryNotFound();
  if (!(m_bHeadTried && m_queue.HasTimeout())) WriteLog(action.line);
  const CVariables variables = m_scriptRun.VariablesWith(m_variables);
  ConditionAnswer answer =
      FindScriptCondition(m_context, action.line, &variables, action.explainMiss && !mayRetry);
  if (answer.outcome == LineOutcome::kBusy) WriteLog(std::string(kMsgBusy));
  m_bHeadTried = answer.outcome == LineOutcome::kBusy ||
                 (mayRetry && answer.outcome == LineOutcome::kNotFound);
  if (m_bHeadTried) return LineOutcome::kBusy;
  m_outline.ShowLastElement();
  m_scriptRun.HearFirstAlone(std::move(answer.firstAlone));
  return answer.outcome;
}

LineOutcome CPageSession::FindQueuedElement(const std::string& line) {
  RestartGoneWebProcess();
  const CVariables variables = m_scriptRun.VariablesWith(m_variables);
  return ::FindQueuedElement(m_context, line, &variables);
}

// A read in a script goes to standard output, named by its line.
void CPageSession::EchoPropertyRead(std::string_view property, const std::string& text) {
  const std::string& source = m_queue.HeadSource();
  if (source.empty()) return;
  // One record, as the log writes it: the page's text cannot start a line of its own.
  std::cout << VisibleControls(source + ": " + std::string(property) + " = " +
                               std::string(PaneText(text)))
            << std::endl;
}

void CPageSession::OnQueuedLineEnded(LineOutcome outcome, const std::string& source) {
  m_bHeadTried = false;
  m_scriptRun.OnLineEnded(outcome, source);
  ShowQueueState();  // the frame searched may have changed
  if (outcome != LineOutcome::kDone && !source.empty() && !m_strScreenshotDir.empty())
    SaveErrorScreenshot(source);
}

void CPageSession::SaveErrorScreenshot(const std::string& source) {
  const std::string file = ErrorScreenshotPath(m_strScreenshotDir, m_clock.LocalNow(), source);
  std::string error;
  WriteLog(m_queueView.SaveSnapshot(file, &error) ? "Screenshot saved: " + file : error);
}

// A web process that has ended for good (the view no longer reloads its page) is started again
// by the next command, which finds the page busy until it has loaded.
void CPageSession::RestartGoneWebProcess() {
  if (!m_explorer.WebProcessGone()) return;
  WriteLog(kMsgNewWebProcess);
  m_explorer.Reload();
}

void CPageSession::SaveCookieAtClose() {
  HoldingGuard([this] { SaveCookieFile(); });
}

void CPageSession::SaveCookieFile() {
  const std::optional<std::string> problem = SaveCookie(m_cookies, m_strProfileDir, m_startUrl);
  if (problem && *problem != m_strCookieProblem) WriteLog(*problem);
  m_strCookieProblem = problem.value_or("");
}

void CPageSession::End(bool endedFromOutside) {
  m_bEnded = true;
  m_recorder.Close();
  m_scriptRun.Report(endedFromOutside);
  m_timer0.Kill();
}

int CPageSession::ExitCode(bool endedFromOutside) const {
  if (endedFromOutside && (m_queue.PendingLines() > 0 || m_scriptRun.ActionsLeft())) return 1;
  return m_scriptRun.ExitCode();
}

void CPageSession::EventFilter(GdkEvent* event, gpointer self) {
  auto* session = static_cast<CPageSession*>(self);
  if (session->m_recorder.HoldEvent(event)) return;
  if (!session->PreTranslateMessage(event)) gtk_main_do_event(event);
  session->m_recorder.ReleaseHeldEvents([session](GdkEvent* held) { EventFilter(held, session); });
}

bool CPageSession::PreTranslateMessage(GdkEvent* event) {
  if (event->type == GDK_BUTTON_RELEASE && event->button.button == 3 && m_bConsumeRightRelease) {
    m_bConsumeRightRelease = false;
    return true;
  }
  if (event->type == GDK_KEY_PRESS && IsRecording()) RecordKeyLeavingField(event);
  if (event->type != GDK_BUTTON_PRESS) return false;
  const std::optional<ViewPoint> point = PressOnView(event);
  if (!point) return false;
  if (event->button.button == 1 && IsRecording()) m_recorder.RecordBeforeThePage(*point, true);
  if (event->button.button != 3) return false;
  m_bConsumeRightRelease = InspectAt(*point);
  return m_bConsumeRightRelease;
}

bool CPageSession::InspectAt(const ViewPoint& point) {
  bool shown = false;
  std::optional<std::string> proposal;
  Guarded([&] {
    shown = InspectAndProposeAt(m_page, m_page, m_panes, point.x, point.y, &proposal);
    if (shown) m_outline.ShowLastElement();
  });
  if (proposal && onProposal) onProposal(*proposal);
  return shown;
}

bool CPageSession::InputHeldElsewhere() const {
  GtkWidget* grab = gtk_grab_get_current();
  return grab != nullptr && gtk_widget_get_toplevel(grab) != GTK_WIDGET(m_window.gobj());
}

// The press must land on the view itself (or a window inside it), not on a pane that took the
// place of a collapsed view, and no modal dialog or open menu may hold the input: the press is
// theirs then.
std::optional<ViewPoint> CPageSession::PressOnView(GdkEvent* event) {
  if (!m_window.get_window() || event->button.window == nullptr ||
      gdk_window_get_toplevel(event->button.window) != m_window.get_window()->gobj())
    return std::nullopt;
  if (InputHeldElsewhere()) return std::nullopt;
  GdkWindow* view = gtk_widget_get_window(GTK_WIDGET(m_explorer.View()));
  if (view == nullptr || !IsWithinWindow(event->button.window, view)) return std::nullopt;
  int originX = 0, originY = 0;
  gdk_window_get_origin(view, &originX, &originY);
  return ViewPoint{static_cast<int>(event->button.x_root) - originX,
                   static_cast<int>(event->button.y_root) - originY};
}

// Enter may submit a field's form, and the page that follows would never report the field's
// change; Tab moves the focus on. Both are recorded before the page sees them, as the keys that a
// line presses; Shift+Tab, which no line presses, only ends the field's text. "" for another key,
// or one that does not go to the view: an open list's menu (or a dialog) takes the keys meanwhile.
std::string CPageSession::KeyLeavingField(GdkEvent* event) {
  if (!m_window.is_active() || !gtk_widget_has_focus(GTK_WIDGET(m_explorer.View()))) return {};
  if (InputHeldElsewhere()) return {};
  const bool plain = (event->key.state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0;
  switch (event->key.keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return plain ? "Enter" : "Enter with a modifier";
    case GDK_KEY_Tab:
      return plain ? "Tab" : "Tab with a modifier";
    case GDK_KEY_ISO_Left_Tab:
      return "Shift+Tab";
    default:
      return {};
  }
}

void CPageSession::RecordKeyLeavingField(GdkEvent* event) {
  const std::string key = KeyLeavingField(event);
  if (key.empty()) return;
  if (FindKey(key) != nullptr) {
    m_recorder.RecordKeyBeforeThePage(key);
  } else {
    // The field's text is done all the same.
    m_recorder.RecordBeforeThePage(ViewPoint{-1, -1}, false);
    m_recorder.RecordKeyNotWritten(key);
  }
}
