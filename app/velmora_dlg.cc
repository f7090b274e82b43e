#include "app/velmora_dlg.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include "app/about_dlg.h"
#include "app/dialog_units.h"
#include "app/queue_state.h"
#include "app/splitter_widget.h"
#include "browser/cookie_file.h"
#include "engine/command_steps.h"
#include "engine/inspect_element.h"
#include "engine/propose_command.h"
#include "engine/run_queued_command.h"
#include "res/resource_data.h"
#include "res/strings.h"
#include "tasks/level_file.h"

namespace {

constexpr int kTemplateWidth = 322;
constexpr int kTemplateHeight = 199;
// The client area of the first run: large enough to show a game page.
constexpr int kFirstRunWidth = 1200;
constexpr int kFirstRunHeight = 800;
constexpr int kTopBand = 52;
constexpr int kBarWidth = 6;
constexpr unsigned SC_CLOSE = 0xF060;
// The file that the record switch writes into when no --record file was given.
constexpr char kDefaultRecordFile[] = "record.txt";

// The client area the template lays the controls out for.
Rect TemplateClient() {
  return Rect{0, 0, DialogUnits(kTemplateWidth), DialogUnits(kTemplateHeight)};
}

// The first run's client area, within the work area of the screen when that is smaller.
Rect FirstRunClient() {
  Rect client{0, 0, kFirstRunWidth, kFirstRunHeight};
  Glib::RefPtr<Gdk::Display> display = Gdk::Display::get_default();
  if (!display) return client;
  Glib::RefPtr<Gdk::Monitor> monitor = display->get_primary_monitor();
  if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (!monitor) return client;
  Gdk::Rectangle area;
  monitor->get_workarea(area);
  if (area.get_width() > 0) client.right = std::min(client.right, area.get_width());
  if (area.get_height() > 0) client.bottom = std::min(client.bottom, area.get_height());
  return client;
}

Glib::RefPtr<Gdk::Pixbuf> LoadIcon() {
  std::string_view png = EmbeddedResource("velmora.png");
  auto loader = Gdk::PixbufLoader::create("png");
  loader->write(reinterpret_cast<const guint8*>(png.data()), png.size());
  loader->close();
  return loader->get_pixbuf();
}

// Windows' "&A" mnemonic marker as GTK writes it.
std::string MnemonicText(std::string text) {
  size_t amp = text.find('&');
  if (amp != std::string::npos) text[amp] = '_';
  return text;
}

// True when window is ancestor or lies inside it.
bool IsWithinWindow(GdkWindow* window, GdkWindow* ancestor) {
  for (; window != nullptr; window = gdk_window_get_parent(window))
    if (window == ancestor) return true;
  return false;
}

constexpr char kMsgNewWebProcess[] = "The page's web process had ended: starting a new one";

const char* kCompactStyle = "entry, button { min-height: 0; padding-top: 0; padding-bottom: 0; }";

}  // namespace

CVelmoraDlg::CVelmoraDlg(std::string startUrl, std::string profileDir)
    : m_hIcon(LoadIcon()),
      m_startUrl(std::move(startUrl)),
      m_strProfileDir(std::move(profileDir)),
      m_savedLayout(LoadWindowSettings(m_strProfileDir, &m_strSettingsProblem)),
      m_timer0([this] { OnTimer(0); }),
      m_log(m_clock, m_panes, m_strProfileDir),
      m_shownLog(m_log, m_variables),
      m_page(m_explorer.View()),
      m_context{m_page, m_panes, m_shownLog, m_viewInput},
      m_queue(
          m_timer0, m_clock, [this](const std::string& text) { WriteLog(text); },
          [this](std::string line) { return RunQueuedCommand(std::move(line)); },
          [this](const std::string& line) { return FindQueuedElement(line); },
          [this](LineOutcome outcome, const std::string& source) {
            m_dialogLog.EndOfLine();
            OnQueuedLineEnded(outcome, source);
          }),
      m_cookies(m_explorer.CookieManager()),
      m_cookieSaver(m_explorer.CookieManager(),
                    [this] { return Guarded([this] { SaveCookieFile(); }); }),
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
          *this, m_page, m_page, m_log, m_strProfileDir + kDefaultRecordFile,
          [this](const std::function<void()>& work) { return Guarded(work); },
          [this] {
            if (m_recordItem != nullptr) RecordSwitch().set_active(false);
          }) {
  m_queue.SetExpand([this](std::string_view line) { return m_variables.Expand(line); });
  m_page.onTopFrameAgain = [this] {
    WriteLog("The page loaded: commands search its top frame again");
    ShowQueueState();
  };
  m_normalClient =
      m_savedLayout ? Rect{0, 0, m_savedLayout->width, m_savedLayout->height} : FirstRunClient();
  m_children.SetClientRect(m_normalClient);
  set_title("Velmora");
  set_default_size(m_normalClient.right, m_normalClient.bottom);
  if (m_savedLayout && m_savedLayout->maximized) maximize();
  CreateControls();
  ConnectHandlers();
}

CVelmoraDlg::~CVelmoraDlg() {
  m_timer0.Kill();
  gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                        nullptr);
}

int CVelmoraDlg::DoModal() {
  OnInitDialog();
  show_all();
  m_editUrl.grab_focus();
  if (!m_bEnded) gtk_main();
  if (m_bClosedFromOutside && m_queue.PendingLines() > 0) return 1;
  return m_scriptRun.ExitCode();
}

void CVelmoraDlg::QueueAfterFirstLoad(ScriptPlan plan) {
  m_scriptRun.QueueAfterFirstLoad(std::move(plan));
  ShowQueueState();
}

void CVelmoraDlg::ShowProfileName(const std::string& name) {
  set_title("Velmora - " + name);
  m_header.set_title("Velmora - " + name);
}

// The controls of the template, in tab order, at their template places.
void CVelmoraDlg::CreateControls() {
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kCompactStyle);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  m_header.set_show_close_button(true);
  m_header.set_title("Velmora");
  m_header.pack_start(m_menuButton);
  m_menuButton.set_image_from_icon_name("open-menu-symbolic", Gtk::ICON_SIZE_MENU);
  m_menuButton.set_popup(m_primaryMenu);
  m_menuButton.set_can_focus(false);
  set_titlebar(m_header);

  m_btnGoto.set_label("GOTO");
  m_btnExecute.set_label("执行");
  m_editUrl.set_name("IDC_EDIT_URL");
  m_editCommand.set_name("IDC_EDIT_COMMAND");
  m_editLog.View().set_name("IDC_EDIT_LOG");
  m_editInfo.View().set_name("IDC_EDIT_INFO");
  m_btnGoto.set_name("IDC_BTN_GOTO");
  m_btnExecute.set_name("IDC_BTN_EXECUTE");
  m_explorer.Widget().set_name("IDC_EXPLORER");

  m_barV = std::make_unique<CSplitterWidget>(m_splitterV);
  m_barH = std::make_unique<CSplitterWidget>(m_splitterH);
  m_client.Put(m_editUrl, DialogRect(0, 0, 280, 15));
  m_client.Put(m_btnGoto, DialogRect(284, 0, 38, 15));
  m_client.Put(m_btnExecute, DialogRect(284, 15, 38, 15));
  m_client.Put(m_editLog, DialogRect(0, 137, 126, 60));
  m_client.Put(m_editInfo, DialogRect(193, 32, 126, 60));
  m_client.Put(m_explorer.Widget(), DialogRect(86, 82, 179, 114));
  m_client.Put(m_editCommand, DialogRect(0, 15, 280, 15));
  // Creating the bars puts each below its panes, which then leave only the strips to the pointer.
  m_client.Put(*m_barH, Rect{});
  m_client.Put(*m_barV, Rect{});
  m_client.set_focus_chain({&m_editUrl, &m_btnGoto, &m_btnExecute, &m_editLog, &m_editInfo,
                            &m_explorer.Widget(), &m_editCommand});
  add(m_client);
}

void CVelmoraDlg::ConnectHandlers() {
  m_btnGoto.signal_clicked().connect(sigc::mem_fun(*this, &CVelmoraDlg::OnBtnGoto));
  m_btnExecute.signal_clicked().connect(sigc::mem_fun(*this, &CVelmoraDlg::OnBtnExecute));
  // Enter in a single-line edit does what its button does; it never closes the window.
  m_editUrl.signal_activate().connect(sigc::mem_fun(*this, &CVelmoraDlg::OnBtnGoto));
  m_editCommand.signal_activate().connect(sigc::mem_fun(*this, &CVelmoraDlg::OnBtnExecute));
  m_client.signal_size_allocate().connect([this](Gtk::Allocation& a) {
    Rect client{0, 0, a.get_width(), a.get_height()};
    if (!m_bMaximized) m_normalClient = client;
    if (client == m_children.ClientRect()) return;
    m_children.SetClientRect(client);
    OnSize();
  });
  signal_window_state_event().connect([this](GdkEventWindowState* state) {
    m_bMaximized = (state->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return false;
  });
  signal_delete_event().connect([this](GdkEventAny*) {
    OnCloseRequest();
    return true;
  });
  signal_key_press_event().connect(
      [this](GdkEventKey* key) {
        if (key->keyval != GDK_KEY_Escape) return false;
        OnCloseRequest();
        return true;
      },
      false);
  m_explorer.onNewWindow3 = [this](const std::string& url) { OnNewWindow3(url); };
  m_explorer.onLoadChanged = [this](WebKitLoadEvent event) { OnLoadChanged(event); };
  m_explorer.onLoadFailed = [this](const std::string& url, const std::string& reason) {
    WriteLog("Load failed: " + url + ": " + reason);
  };
  m_explorer.onDownload = [this](const std::string& message) { WriteLog(message); };
  m_explorer.onScriptDialogAnswered = [this](const std::string& message) {
    m_dialogLog.Answered(message);
  };
  gdk_event_handler_set(&CVelmoraDlg::EventFilter, this, nullptr);
}

bool CVelmoraDlg::OnInitDialog() {
  AddPrimaryMenu();
  set_icon(m_hIcon);
  AnchorControls();
  m_timer0.Set(300);
  RemoveLeftoverCookieFiles(m_strProfileDir);
  if (!m_strSettingsProblem.empty()) WriteLog("Settings file ignored: " + m_strSettingsProblem);
  std::string problem;
  m_bInPageOperation = true;
  const int skipped = RestoreCookie(m_cookies, m_strProfileDir, m_startUrl, &problem);
  m_bInPageOperation = false;
  if (!problem.empty()) WriteLog("Cookie file ignored: " + problem);
  if (skipped > 0)
    WriteLog("Cookie pairs with control characters skipped: " + std::to_string(skipped));
  if (auto historyProblem = m_commandLine.LoadHistory(m_strProfileDir)) WriteLog(*historyProblem);
  m_explorer.Navigate(m_startUrl);
  LayOutPanes();
  m_anchors.AddWindow(m_children, kSplitterVHandle,
                      ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP | ANCHOR_BOTTOM);
  m_strUrl = m_startUrl;
  m_editUrl.set_text(m_strUrl);
  m_tasks.AddBuiltInTasks();
  m_recorder.ShowIfRecording();
  problem.clear();
  m_bSaveLevels = LoadLevels(m_tasks, m_strProfileDir, &problem);
  if (!m_bSaveLevels) WriteLog("Levels file ignored: " + problem);
  return true;
}

// The controls stand at their template places; anchored for the template, they move to the size
// the window opens at (the first run's or a remembered one) as a resize from the template size
// would move them.
void CVelmoraDlg::AnchorControls() {
  const Rect laidOutFor = TemplateClient();
  m_anchors.AddControl(m_children, IDC_EDIT_URL, ANCHOR_LEFT | ANCHOR_RIGHT, laidOutFor);
  m_anchors.AddControl(m_children, IDC_EDIT_COMMAND, ANCHOR_LEFT | ANCHOR_RIGHT, laidOutFor);
  m_anchors.AddControl(m_children, IDC_BTN_GOTO, ANCHOR_RIGHT, laidOutFor);
  m_anchors.AddControl(m_children, IDC_BTN_EXECUTE, ANCHOR_RIGHT, laidOutFor);
  OnSize();
}

const CVelmoraDlg::MenuAction CVelmoraDlg::kPrimaryMenu[] = {
    {"任务列表(_T)...", &CVelmoraDlg::OnTaskList, nullptr, nullptr},
    {"录制(_R)", &CVelmoraDlg::OnRecordToggled, &CVelmoraDlg::IsRecording,
     &CVelmoraDlg::m_recordItem},
    {"暂停队列(_P)", &CVelmoraDlg::OnPauseQueue, nullptr, &CVelmoraDlg::m_pauseItem},
    {"清空队列(_Q)", &CVelmoraDlg::OnClearQueue, nullptr, nullptr},
    {"命令说明(_H)...", &CVelmoraDlg::OnCommandHelp, nullptr, nullptr},
    {"关闭(_C)", &CVelmoraDlg::OnMenuClose, nullptr, nullptr},
};

// The about item goes at the end of the primary menu, after a separator, like a system menu's.
void CVelmoraDlg::AddPrimaryMenu() {
  for (const MenuAction& action : kPrimaryMenu) {
    Gtk::MenuItem* item = nullptr;
    if (action.checked != nullptr) {
      auto* check = Gtk::manage(new Gtk::CheckMenuItem(action.label, true));
      check->set_active((this->*action.checked)());
      check->signal_toggled().connect(sigc::mem_fun(*this, action.handler));
      item = check;
    } else {
      item = Gtk::manage(new Gtk::MenuItem(action.label, true));
      item->signal_activate().connect(sigc::mem_fun(*this, action.handler));
    }
    if (action.kept != nullptr) this->*action.kept = item;
    m_primaryMenu.append(*item);
  }
  std::string about = LoadResString(IDS_ABOUTBOX);
  if (!about.empty()) {
    m_primaryMenu.append(*Gtk::manage(new Gtk::SeparatorMenuItem()));
    auto* item = Gtk::manage(new Gtk::MenuItem(MnemonicText(about), true));
    item->signal_activate().connect([this] { OnSysCommand(IDM_ABOUTBOX); });
    m_primaryMenu.append(*item);
  }
  m_primaryMenu.show_all();
}

// The pane area below the top band, split by two nested bars: the information pane on the left,
// the log pane above the browser on the right. The strips start in the middles, or where the
// last run left them.
void CVelmoraDlg::LayOutPanes() {
  Rect client = m_children.ClientRect();
  int width = client.right - client.left;
  int height = client.bottom - kTopBand;
  const int posH = m_savedLayout ? m_savedLayout->splitterH : height / 2;
  const int posV = m_savedLayout ? m_savedLayout->splitterV : width / 2;
  m_splitterH.CreateBar(m_children, kSplitterHHandle, BAR_HORIZONTAL, client.left, kTopBand, width,
                        height, posH, kBarWidth, IDC_EDIT_LOG, IDC_EXPLORER);
  m_splitterV.CreateBar(m_children, kSplitterVHandle, BAR_VERTICAL, client.left, kTopBand, width,
                        height, posV, kBarWidth, IDC_EDIT_INFO, kSplitterHHandle);
}

// Positions saved from a maximised window are clamped at the next start if they do not fit the
// size it is restored to, as they would be when it is restored in this run.
void CVelmoraDlg::SaveWindowLayout() {
  SaveWindowSettings(m_strProfileDir,
                     WindowSettings{m_normalClient.Width(), m_normalClient.Height(), m_bMaximized,
                                    m_splitterH.Pos(), m_splitterV.Pos()});
}

void CVelmoraDlg::OnTaskList() {
  if (!m_taskList)
    m_taskList = std::make_unique<CTaskListDlg>(
        *this, m_tasks, [this](const std::string& lines) { QueueLines(lines); });
  m_taskList->present();
}

void CVelmoraDlg::OnCommandHelp() {
  if (!m_commandHelp) m_commandHelp = std::make_unique<CCommandHelpDlg>(*this);
  m_commandHelp->present();
}

void CVelmoraDlg::QueueLines(const std::string& lines) {
  m_queue.Append(lines);
  ShowQueueState();
}

// The number of pending lines and a pause in the title bar, and the level texts in the task
// list.
void CVelmoraDlg::ShowQueueState() {
  m_header.set_subtitle(
      QueueStateText(m_queue.PendingLines(), m_queue.Paused(), m_page.CurrentFrame()));
  // Nobody may have to answer a page's dialog before the queue can go on, nor before the start
  // page that a script waits for has loaded.
  m_explorer.SetAnswerScriptDialogs(
      (m_queue.PendingLines() > 0 || m_scriptRun.AwaitingFirstLoad()) && !m_queue.Paused());
  if (m_taskList) m_taskList->RefreshLevels();
}

// Pausing takes effect between lines: a line that runs now finishes, the rest stay queued.
void CVelmoraDlg::OnPauseQueue() {
  const bool pause = !m_queue.Paused();
  m_queue.Pause(pause);
  m_pauseItem->set_label(pause ? "继续队列(_P)" : "暂停队列(_P)");
  WriteLog(pause ? "Queue paused" : "Queue resumed");
  ShowQueueState();
}

void CVelmoraDlg::OnClearQueue() {
  const int dropped = m_queue.Clear();
  m_scriptRun.OnQueueCleared(dropped);
  WriteLog("Queue cleared: " + std::to_string(dropped) + " lines dropped");
  ShowQueueState();
}

void CVelmoraDlg::OnMenuClose() { OnSysCommand(SC_CLOSE); }

void CVelmoraDlg::OnSysCommand(unsigned id) {
  if (IsAboutCommand(id)) {
    CAboutDlg about(*this, m_hIcon);
    about.DoModal();
  } else if (id == SC_CLOSE) {
    OnCloseRequest();
  }
}

void CVelmoraDlg::OnSize() { m_anchors.Reposition(m_children); }

void CVelmoraDlg::OnBtnGoto() {
  m_strUrl = m_editUrl.get_text();
  // The new address's load starts the new web process.
  if (m_explorer.WebProcessGone()) WriteLog(kMsgNewWebProcess);
  m_explorer.Navigate(m_strUrl);
}

void CVelmoraDlg::OnBtnExecute() {
  std::string line = GetDlgItemText(IDC_EDIT_COMMAND);
  if (line.empty()) return;
  m_commandLine.Remember(line);
  std::string result;
  const ExecResult code = ExecuteCommand(line, result, true);
  if (line != m_strProposedLine || m_strProposalRest.empty()) return;
  // A busy page keeps the line for another Enter.
  if (code == EXEC_DONE) {
    ProposeCommand(m_strProposalRest);
  } else if (code == EXEC_NOT_FOUND) {
    m_strProposalRest.clear();
  }
}

void CVelmoraDlg::OnTimer(int id) {
  // The load that a queued line started comes first; the timer ticks on meanwhile.
  if (m_queueView.AwaitingLoad()) return;
  // The messages of a script's line name it on standard output.
  const std::string& source = m_queue.HeadSource();
  m_log.SetEchoPrefix(source.empty() ? "" : source + ": ");
  // A tick that finds a page operation running starts nothing; the timer brings it again.
  if (Guarded([&] { m_queue.OnTimer(id); })) ShowQueueState();
  m_log.SetEchoPrefix("");
  m_scriptRun.OnQueueIdle();
  if (m_scriptRun.Done() && !m_bEnded && !EndWaitsForLoad()) OnCancel();
}

// A run that is done still waits for the load that its last line started (a form submitted with
// a key or a click), as long as a load may take, so that the page it led to comes and its login is
// saved.
bool CVelmoraDlg::EndWaitsForLoad() {
  const auto now = std::chrono::steady_clock::now();
  if (!m_page.Busy()) {
    m_endWaitStarted.reset();
    return false;
  }
  if (!m_endWaitStarted) m_endWaitStarted = now;
  return now - *m_endWaitStarted < CQueueView::kLoadTimeout;
}

void CVelmoraDlg::OnNewWindow3(const std::string& url) { SetDlgItemText(IDC_EDIT_URL, url); }

void CVelmoraDlg::OnLoadChanged(WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  m_queueView.OnLoadFinished();
  m_scriptRun.OnFirstLoad();
  ShowQueueState();  // a script that queued nothing no longer has its dialogs answered
}

void CVelmoraDlg::OnCloseRequest() {
  if (m_bEnded) return;
  if (m_queue.Idle()) {
    OnCancel();
  } else {
    AskBeforeDroppingTheQueue();
  }
}

// The question does not hold the queue, which goes on while it is open; its default, and
// closing it, keep the window running.
void CVelmoraDlg::AskBeforeDroppingTheQueue() {
  if (!m_closeQuestion) {
    m_closeQuestion =
        std::make_unique<Gtk::MessageDialog>(*this, "队列中还有命令未执行完。关闭窗口将丢弃它们。",
                                             false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true);
    m_closeQuestion->set_title("关闭 Velmora");
    m_closeQuestion->add_button("继续运行(_K)", Gtk::RESPONSE_CANCEL);
    m_closeQuestion->add_button("关闭(_C)", Gtk::RESPONSE_CLOSE);
    m_closeQuestion->set_default_response(Gtk::RESPONSE_CANCEL);
    m_closeQuestion->signal_response().connect([this](int response) {
      m_closeQuestion->hide();
      if (response != Gtk::RESPONSE_CLOSE) return;
      m_bDropQueueOnClose = true;
      OnCancel();
    });
  }
  m_closeQuestion->present();
}

void CVelmoraDlg::CloseFromOutside() {
  m_bClosedFromOutside = true;
  OnCancel();
}

// Saves the profile's files and ends the window, at once or as the page operation that runs
// ends.
void CVelmoraDlg::OnCancel() {
  if (m_bEnded) return;
  if (m_bInPageOperation) {
    // A close request waits until the page operation ends.
    m_bClosePending = true;
    return;
  }
  if (m_bDropQueueOnClose) WriteLog("Queue dropped: " + std::to_string(m_queue.Clear()) + " lines");
  m_bInPageOperation = true;
  SaveCookieFile();
  m_bInPageOperation = false;
  if (m_bSaveLevels) SaveLevels(m_tasks, m_strProfileDir);
  SaveWindowLayout();
  EndDialog();
}

void CVelmoraDlg::SaveCookieFile() {
  const std::optional<std::string> problem = SaveCookie(m_cookies, m_strProfileDir, m_startUrl);
  if (problem && *problem != m_strCookieProblem) WriteLog(*problem);
  m_strCookieProblem = problem.value_or("");
}

void CVelmoraDlg::EndDialog() {
  m_bEnded = true;
  m_recorder.Close();
  m_scriptRun.Report(m_bClosedFromOutside);
  m_timer0.Kill();
  hide();
  gtk_main_quit();
}

template <typename F>
bool CVelmoraDlg::Guarded(F&& work) {
  if (m_bInPageOperation || m_bEnded) return false;
  m_bInPageOperation = true;
  // The panes change once the operation ends, so that its page calls wait for no frame.
  m_editLog.DeferUpdates();
  m_editInfo.DeferUpdates();
  work();
  m_editLog.ApplyDeferred();
  m_editInfo.ApplyDeferred();
  m_bInPageOperation = false;
  if (m_bClosePending) {
    m_bClosePending = false;
    OnCancel();
  }
  return true;
}

// A command that finds the page held by another operation (a queued line) is busy too.
ExecResult CVelmoraDlg::ExecuteCommand(std::string line, std::string& result, bool log) {
  ExecResult code = EXEC_BUSY;
  const bool ran = Guarded([&] {
    RestartGoneWebProcess();
    code = ::ExecuteCommand(m_context, line, result, log);
    if (code != EXEC_BUSY) m_outline.ShowLastElement();
  });
  if (!ran && log) {
    WriteLog(line);
    WriteLog(std::string(kMsgBusy));
  }
  m_dialogLog.EndOfLine();
  ShowQueueState();  // the frame searched may have changed
  return code;
}

LineOutcome CVelmoraDlg::RunQueuedCommand(std::string line) {
  RestartGoneWebProcess();
  const QueueSeams seams{&m_queueView, &m_variables,
                         [this](std::string_view property, const std::string& text) {
                           EchoPropertyRead(property, text);
                         }};
  const LineOutcome outcome = ::RunQueuedCommand(m_context, m_tasks, std::move(line), seams);
  if (outcome != LineOutcome::kBusy) m_outline.ShowLastElement();
  return outcome;
}

// A read in a script goes to standard output, named by its line.
void CVelmoraDlg::EchoPropertyRead(std::string_view property, const std::string& text) {
  const std::string& source = m_queue.HeadSource();
  if (source.empty()) return;
  // One record, as the log writes it: the page's text cannot start a line of its own.
  std::cout << VisibleControls(source + ": " + std::string(property) + " = " +
                               std::string(PaneText(text)))
            << std::endl;
}

void CVelmoraDlg::OnQueuedLineEnded(LineOutcome outcome, const std::string& source) {
  m_scriptRun.OnLineEnded(outcome, source);
  ShowQueueState();  // the frame searched may have changed
  if (outcome != LineOutcome::kDone && !source.empty() && !m_strScreenshotDir.empty())
    SaveErrorScreenshot(source);
}

void CVelmoraDlg::SaveErrorScreenshot(const std::string& source) {
  const std::string file = ErrorScreenshotPath(m_strScreenshotDir, m_clock.LocalNow(), source);
  std::string error;
  WriteLog(m_queueView.SaveSnapshot(file, &error) ? "Screenshot saved: " + file : error);
}

// A proposal of several lines shows its first; once that one has run from the command line, the
// next takes its place.
void CVelmoraDlg::ProposeCommand(const std::string& lines) {
  const size_t lineEnd = lines.find('\n');
  const std::string line = lines.substr(0, lineEnd);
  m_strProposedLine = line;
  m_strProposalRest = lineEnd == std::string::npos ? "" : lines.substr(lineEnd + 1);
  m_editCommand.set_text(line);
  m_editCommand.grab_focus();
  m_editCommand.select_region(0, -1);
}

LineOutcome CVelmoraDlg::FindQueuedElement(const std::string& line) {
  RestartGoneWebProcess();
  return ::FindQueuedElement(m_context, line, &m_variables);
}

// A web process that has ended for good (the view no longer reloads its page) is started again
// by the next command, which finds the page busy until it has loaded.
void CVelmoraDlg::RestartGoneWebProcess() {
  if (!m_explorer.WebProcessGone()) return;
  WriteLog(kMsgNewWebProcess);
  m_explorer.Reload();
}

void CVelmoraDlg::WriteLog(std::string text) { m_shownLog.WriteLog(std::move(text)); }

void CVelmoraDlg::OnRecordToggled() { m_recorder.Switch(RecordSwitch().get_active()); }

// The menu table makes the item a check item.
Gtk::CheckMenuItem& CVelmoraDlg::RecordSwitch() {
  return static_cast<Gtk::CheckMenuItem&>(*m_recordItem);
}

// The press must land on the view itself (or a window inside it), not on a pane that took the
// place of a collapsed view, and no modal dialog (the about box) or open menu may hold the input:
// the press is theirs then.
std::optional<ViewPoint> CVelmoraDlg::PressOnView(GdkEvent* event) {
  if (!get_window() || event->button.window == nullptr ||
      gdk_window_get_toplevel(event->button.window) != get_window()->gobj())
    return std::nullopt;
  GtkWidget* grab = gtk_grab_get_current();
  if (grab != nullptr && gtk_widget_get_toplevel(grab) != GTK_WIDGET(gobj())) return std::nullopt;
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
// or one that does not go to the view.
std::string CVelmoraDlg::KeyLeavingField(GdkEvent* event) {
  if (!is_active() || !gtk_widget_has_focus(GTK_WIDGET(m_explorer.View()))) return {};
  // An open list's menu (or a dialog) takes the keys meanwhile.
  GtkWidget* grab = gtk_grab_get_current();
  if (grab != nullptr && gtk_widget_get_toplevel(grab) != GTK_WIDGET(gobj())) return {};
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

void CVelmoraDlg::RecordKeyLeavingField(GdkEvent* event) {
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

bool CVelmoraDlg::PreTranslateMessage(GdkEvent* event) {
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
  bool shown = false;
  std::optional<std::string> proposal;
  Guarded([&] {
    shown = InspectAndProposeAt(m_page, m_page, m_panes, point->x, point->y, &proposal);
    if (shown) m_outline.ShowLastElement();
  });
  if (proposal) ProposeCommand(*proposal);
  m_bConsumeRightRelease = shown;
  return shown;
}

void CVelmoraDlg::EventFilter(GdkEvent* event, gpointer self) {
  auto* dlg = static_cast<CVelmoraDlg*>(self);
  if (dlg->m_recorder.HoldEvent(event)) return;
  if (!dlg->PreTranslateMessage(event)) gtk_main_do_event(event);
  dlg->m_recorder.ReleaseHeldEvents([dlg](GdkEvent* held) { EventFilter(held, dlg); });
}

Gtk::Widget* CVelmoraDlg::DlgItem(int id) {
  switch (id) {
    case IDC_EXPLORER:
      return &m_explorer.Widget();
    case IDC_EDIT_URL:
      return &m_editUrl;
    case IDC_BTN_GOTO:
      return &m_btnGoto;
    case IDC_EDIT_INFO:
      return &m_editInfo;
    case IDC_BTN_EXECUTE:
      return &m_btnExecute;
    case IDC_EDIT_LOG:
      return &m_editLog;
    case IDC_EDIT_COMMAND:
      return &m_editCommand;
    default:
      return nullptr;
  }
}

// The text items are the two single-line edits and the two panes.
std::string CVelmoraDlg::GetDlgItemText(int id) {
  Gtk::Widget* item = DlgItem(id);
  if (auto* entry = dynamic_cast<Gtk::Entry*>(item)) return entry->get_text();
  if (auto* pane = dynamic_cast<CTextPane*>(item)) return pane->GetText();
  return {};
}

void CVelmoraDlg::SetDlgItemText(int id, const std::string& text) {
  Gtk::Widget* item = DlgItem(id);
  if (auto* entry = dynamic_cast<Gtk::Entry*>(item)) entry->set_text(text);
  if (auto* pane = dynamic_cast<CTextPane*>(item)) pane->SetText(text);
}

Gtk::Widget* CVelmoraDlg::Child(WindowHandle window) {
  switch (window) {
    case kSplitterHHandle:
      return m_barH.get();
    case kSplitterVHandle:
      return m_barV.get();
    default:
      return DlgItem(window);
  }
}

// A bar that moved lays out its panes again: they are placed relative to its rectangle.
void CVelmoraDlg::OnChildMoved(WindowHandle window) {
  if (window == kSplitterHHandle) m_splitterH.OnSize();
  if (window == kSplitterVHandle) m_splitterV.OnSize();
}
