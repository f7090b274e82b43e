#include "browser/explorer.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/download_file.h"
#include "log/log_pane.h"

CExplorer::CExplorer() {
  // An ephemeral context keeps cookies in memory: the cookie file is the one carrier of the login
  // between runs.
  m_context = webkit_web_context_new_ephemeral();
  m_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(m_context));
  WebKitSettings* settings = webkit_web_view_get_settings(m_view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  g_signal_connect(m_view, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(m_view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(m_view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsivenessChanged),
                   this);
  g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(m_context, "download-started", G_CALLBACK(OnDownloadStarted), this);
  g_object_ref_sink(m_view);
  m_widget = Glib::wrap(GTK_WIDGET(m_view));
}

CExplorer::~CExplorer() {
  onDownload = nullptr;  // its owner may be going too: the downloads cut short here are not told
  while (!m_downloads.empty()) {
    WebKitDownload* download = m_downloads.begin()->first;
    webkit_download_cancel(download);
    ForgetDownload(download);
  }
  g_signal_handlers_disconnect_by_data(m_context, this);
  g_signal_handlers_disconnect_by_data(m_view, this);
  g_object_unref(m_view);
  g_object_unref(m_context);
}

WebKitCookieManager* CExplorer::CookieManager() const {
  return webkit_website_data_manager_get_cookie_manager(
      webkit_web_context_get_website_data_manager(m_context));
}

void CExplorer::Navigate(const std::string& url) {
  // A page whose script never yields holds its web process; a new address gets a fresh one.
  if (!webkit_web_view_get_is_web_process_responsive(m_view)) EndHungWebProcess();
  m_bWebProcessGone = false;
  webkit_web_view_load_uri(m_view, url.c_str());
}

void CExplorer::Reload() {
  m_bWebProcessGone = false;
  webkit_web_view_reload(m_view);
}

namespace {

bool IsFileUri(const char* uri) {
  char* scheme = uri ? g_uri_parse_scheme(uri) : nullptr;
  bool file = scheme != nullptr && g_ascii_strcasecmp(scheme, "file") == 0;
  g_free(scheme);
  return file;
}

// What the browser lets a page reach by navigating itself: local files only from a local file.
bool PageMayOpen(const char* pageUri, const char* target) {
  return !IsFileUri(target) || IsFileUri(pageUri);
}

// The answer a dialog gets while the page may not wait for the user, and its log text, the
// page's text cut to the characters a pane shows (a page may give megabytes).
std::string AnswerScriptDialog(WebKitScriptDialog* dialog) {
  const std::string text(PaneText(webkit_script_dialog_get_message(dialog)));
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return "Page alert answered OK: " + text;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      return "Page confirm answered Cancel: " + text;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return "Page prompt answered Cancel: " + text;  // a prompt given no text is cancelled
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // Staying would hold back the navigation that the running line asked for.
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      return "Page leave dialog answered Leave: " + text;
  }
  return "Page dialog answered: " + text;
}

}  // namespace

GtkWidget* CExplorer::OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
  auto* explorer = static_cast<CExplorer*>(self);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (!PageMayOpen(webkit_web_view_get_uri(view), uri)) return nullptr;
  if (explorer->onNewWindow3) explorer->onNewWindow3(uri ? uri : "");
  // No new view: the request loads into this one.
  if (uri != nullptr && *uri != '\0') webkit_web_view_load_request(explorer->m_view, request);
  return nullptr;
}

void CExplorer::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* explorer = static_cast<CExplorer*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_STARTED) explorer->m_strStartedUri = uri ? uri : "";
  if (event == WEBKIT_LOAD_COMMITTED) explorer->ReportLoadRefusedByTheBrowser(uri ? uri : "");
  if (event == WEBKIT_LOAD_FINISHED) explorer->m_nCrashReloads = 0;
  if (explorer->onLoadChanged) explorer->onLoadChanged(event);
}

// An address the browser will not load itself (a restricted port such as 1 or 9) fails without
// "load-failed": the load commits an empty page in its place instead.
void CExplorer::ReportLoadRefusedByTheBrowser(const std::string& committedUri) {
  if (committedUri != kBlankPage || m_strStartedUri.empty() || m_strStartedUri == kBlankPage)
    return;
  if (onLoadFailed) onLoadFailed(m_strStartedUri, kMsgRefusedByTheBrowser);
}

gboolean CExplorer::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self) {
  auto* explorer = static_cast<CExplorer*>(self);
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  if (explorer->onLoadFailed) explorer->onLoadFailed(uri ? uri : "", error->message);
  return FALSE;  // the view shows its own error page
}

gboolean CExplorer::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* explorer = static_cast<CExplorer*>(self);
  if (!explorer->m_bAnswerScriptDialogs) return FALSE;
  std::string message = AnswerScriptDialog(dialog);
  if (explorer->onScriptDialogAnswered) explorer->onScriptDialogAnswered(message);
  return TRUE;
}

void CExplorer::OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                       gpointer self) {
  // A crashed page comes back with the address the view showed; a hung process ended here
  // makes way for a new address.
  auto* explorer = static_cast<CExplorer*>(self);
  if (explorer->m_bEndingHungProcess) return;
  if (explorer->m_nCrashReloads >= kMaxCrashReloads) {
    explorer->m_bWebProcessGone = true;
    return;
  }
  ++explorer->m_nCrashReloads;
  webkit_web_view_reload(view);
}

void CExplorer::OnResponsivenessChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  // A load asked for while the page's script held its process would wait for ever.
  if (webkit_web_view_get_is_web_process_responsive(view) || !webkit_web_view_is_loading(view))
    return;
  const char* requested = webkit_web_view_get_uri(view);
  std::string uri = requested ? requested : "";
  static_cast<CExplorer*>(self)->EndHungWebProcess();
  if (!uri.empty()) webkit_web_view_load_uri(view, uri.c_str());
}

void CExplorer::EndHungWebProcess() {
  m_bEndingHungProcess = true;
  webkit_web_view_terminate_web_process(m_view);
  m_bEndingHungProcess = false;
}

void CExplorer::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* explorer = static_cast<CExplorer*>(self);
  explorer->m_downloads[download] = {};
  g_object_ref(download);
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), self);
  g_signal_connect(download, "failed", G_CALLBACK(OnDownloadFailed), self);
  g_signal_connect(download, "finished", G_CALLBACK(OnDownloadFinished), self);
}

gboolean CExplorer::OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self) {
  static_cast<CExplorer*>(self)->DecideDestination(download, suggested ? suggested : "");
  return TRUE;  // decided here: nothing goes to the user's download directory
}

// The file is made here, for its owner alone, and WebKit writes into it: the page chooses
// neither the directory, nor a file to write over, nor who may read it.
void CExplorer::DecideDestination(WebKitDownload* download, const std::string& suggested) {
  Download& state = m_downloads[download];
  state.name = suggested;
  if (m_strDownloadDir.empty()) {
    ReportDownload("Download refused: " + suggested);
    webkit_download_cancel(download);
    return;
  }
  std::string problem;
  state.file = CreateDownloadFile(m_strDownloadDir, SafeDownloadName(suggested), &problem);
  if (state.file.empty()) {
    state.failed = true;
    ReportDownload("Download failed: " + suggested + ": " + problem);
    webkit_download_cancel(download);
    return;
  }
  webkit_download_set_allow_overwrite(download, TRUE);  // the new empty file made above
  webkit_download_set_destination(download, state.file.c_str());
}

void CExplorer::OnDownloadFailed(WebKitDownload* download, GError* error, gpointer self) {
  auto* explorer = static_cast<CExplorer*>(self);
  Download& state = explorer->m_downloads[download];
  if (state.failed || state.file.empty()) return;  // refused, or told already
  state.failed = true;
  explorer->ReportDownload("Download failed: " + state.name + ": " + error->message);
  ::unlink(state.file.c_str());  // no part of a download is left behind
}

void CExplorer::OnDownloadFinished(WebKitDownload* download, gpointer self) {
  auto* explorer = static_cast<CExplorer*>(self);
  const Download state = explorer->m_downloads[download];
  explorer->ForgetDownload(download);
  if (state.failed || state.file.empty()) return;
  // Whatever WebKit wrote the file with, only its owner reads it.
  ::chmod(state.file.c_str(), S_IRUSR | S_IWUSR);
  explorer->ReportDownload("Download saved: " + state.file);
}

void CExplorer::ReportDownload(const std::string& message) {
  if (onDownload) onDownload(message);
}

void CExplorer::ForgetDownload(WebKitDownload* download) {
  if (m_downloads.erase(download) == 0) return;
  g_signal_handlers_disconnect_by_data(download, this);
  g_object_unref(download);
}
