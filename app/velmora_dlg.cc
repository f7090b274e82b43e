#include "app/velmora_dlg.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "app/about_dlg.h"
#include "app/dialog_units.h"
#include "app/splitter_widget.h"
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

const char* kCompactStyle = "entry, button { min-height: 0; padding-top: 0; padding-bottom: 0; }";

}  // namespace

CVelmoraDlg::CVelmoraDlg(std::string startUrl, std::string profileDir)
    : m_hIcon(LoadIcon()),
      m_startUrl(std::move(startUrl)),
      m_strProfileDir(std::move(profileDir)),
      m_savedLayout(LoadWindowSettings(m_strProfileDir, &m_strSettingsProblem)),
      m_log(m_clock, m_panes, m_strProfileDir),
      m_shownLog(m_log, m_variables),
      m_session(PageSessionSeams{*this, m_client, m_panes, m_log, m_shownLog, m_clock, m_tasks,
                                 m_variables},
                m_startUrl, m_strProfileDir) {
  m_normalClient =
      m_savedLayout ? Rect{0, 0, m_savedLayout->width, m_savedLayout->height} : FirstRunClient();
  m_children.SetClientRect(m_normalClient);
  set_title("Velmora");
  set_default_size(m_normalClient.right, m_normalClient.bottom);
  if (m_savedLayout && m_savedLayout->maximized) maximize();
  CreateControls();
  ConnectHandlers();
}

CVelmoraDlg::~CVelmoraDlg() = default;

int CVelmoraDlg::DoModal() {
  OnInitDialog();
  show_all();
  m_editUrl.grab_focus();
  if (!m_bEnded) gtk_main();
  return m_session.ExitCode(m_bClosedFromOutside);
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
  m_session.ViewWidget().set_name("IDC_EXPLORER");

  m_barV = std::make_unique<CSplitterWidget>(m_splitterV);
  m_barH = std::make_unique<CSplitterWidget>(m_splitterH);
  m_client.Put(m_editUrl, DialogRect(0, 0, 280, 15));
  m_client.Put(m_btnGoto, DialogRect(284, 0, 38, 15));
  m_client.Put(m_btnExecute, DialogRect(284, 15, 38, 15));
  m_client.Put(m_editLog, DialogRect(0, 137, 126, 60));
  m_client.Put(m_editInfo, DialogRect(193, 32, 126, 60));
  m_client.Put(m_session.ViewWidget(), DialogRect(86, 82, 179, 114));
  m_client.Put(m_editCommand, DialogRect(0, 15, 280, 15));
  // Creating the bars puts each below its panes, which then leave only the strips to the pointer.
  m_client.Put(*m_barH, Rect{});
  m_client.Put(*m_barV, Rect{});
  m_client.set_focus_chain({&m_editUrl, &m_btnGoto, &m_btnExecute, &m_editLog, &m_editInfo,
                            &m_session.ViewWidget(), &m_editCommand});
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
  m_session.onQueueChanged = [this] { ShowQueueState(); };
  m_session.onProposal = [this](const std::string& lines) { ProposeCommand(lines); };
  m_session.onNewWindow = [this](const std::string& url) { SetDlgItemText(IDC_EDIT_URL, url); };
  m_session.onScriptDone = [this] { OnCancel(); };
  m_session.onRecordingEnded = [this] {
    if (m_recordItem != nullptr) RecordSwitch().set_active(false);
  };
}

bool CVelmoraDlg::OnInitDialog() {
  AddPrimaryMenu();
  set_icon(m_hIcon);
  AnchorControls();
  if (!m_strSettingsProblem.empty()) WriteLog("Settings file ignored: " + m_strSettingsProblem);
  m_session.Open();
  if (auto historyProblem = m_commandLine.LoadHistory(m_strProfileDir)) WriteLog(*historyProblem);
  LayOutPanes();
  m_anchors.AddWindow(m_children, kSplitterVHandle,
                      ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP | ANCHOR_BOTTOM);
  m_strUrl = m_startUrl;
  m_editUrl.set_text(m_strUrl);
  m_tasks.AddBuiltInTasks();
  m_session.ShowRecording();
  std::string problem;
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
        *this, m_tasks, [this](const std::string& lines) { m_session.QueueLines(lines); });
  m_taskList->present();
}

void CVelmoraDlg::OnCommandHelp() {
  if (!m_commandHelp) m_commandHelp = std::make_unique<CCommandHelpDlg>(*this);
  m_commandHelp->present();
}

void CVelmoraDlg::ShowQueueState() {
  m_header.set_subtitle(m_session.QueueStateText());
  if (m_taskList) m_taskList->RefreshLevels();
}

void CVelmoraDlg::OnPauseQueue() {
  const bool pause = !m_session.QueuePaused();
  m_pauseItem->set_label(pause ? "继续队列(_P)" : "暂停队列(_P)");
  m_session.PauseQueue(pause);
}

void CVelmoraDlg::OnClearQueue() { m_session.ClearQueue(); }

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
  m_session.Navigate(m_strUrl);
}

void CVelmoraDlg::OnBtnExecute() {
  std::string line = GetDlgItemText(IDC_EDIT_COMMAND);
  if (line.empty()) return;
  m_commandLine.Remember(line);
  const ExecResult code = m_session.ExecuteCommand(line);
  if (line != m_strProposedLine || m_strProposalRest.empty()) return;
  // A busy page keeps the line for another Enter.
  if (code == EXEC_DONE) {
    ProposeCommand(m_strProposalRest);
  } else if (code == EXEC_NOT_FOUND) {
    m_strProposalRest.clear();
  }
}

void CVelmoraDlg::OnCloseRequest() {
  if (m_bEnded) return;
  if (m_session.QueueIdle()) {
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
  if (m_session.InPageOperation()) {
    // A close request waits until the page operation ends.
    m_session.AfterPageOperation([this] { OnCancel(); });
    return;
  }
  if (m_bDropQueueOnClose) m_session.DropQueue();
  m_session.SaveCookieAtClose();
  if (m_bSaveLevels) SaveLevels(m_tasks, m_strProfileDir);
  SaveWindowLayout();
  EndDialog();
}

void CVelmoraDlg::EndDialog() {
  m_bEnded = true;
  m_session.End(m_bClosedFromOutside);
  hide();
  gtk_main_quit();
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

void CVelmoraDlg::WriteLog(std::string text) { m_shownLog.WriteLog(std::move(text)); }

void CVelmoraDlg::OnRecordToggled() { m_session.SwitchRecording(RecordSwitch().get_active()); }

// The menu table makes the item a check item.
Gtk::CheckMenuItem& CVelmoraDlg::RecordSwitch() {
  return static_cast<Gtk::CheckMenuItem&>(*m_recordItem);
}

Gtk::Widget* CVelmoraDlg::DlgItem(int id) {
  switch (id) {
    case IDC_EXPLORER:
      return &m_session.ViewWidget();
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
