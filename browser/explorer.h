#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>

// The embedded browser: a WebKitWebView with its cookies in memory only. Every call on the view
// goes through this wrapper; the view's signals reach the owner through the handlers below.
class CExplorer {
 public:
  CExplorer();
  ~CExplorer();
  CExplorer(const CExplorer&) = delete;
  CExplorer& operator=(const CExplorer&) = delete;

  Gtk::Widget& Widget() { return *m_widget; }
  WebKitWebView* View() const { return m_view; }
  WebKitCookieManager* CookieManager() const;

  // Starts loading an address exactly as given.
  void Navigate(const std::string& url);
  // Loads the current address again (in a new web process when the last one has ended).
  void Reload();
  // True when the web process has ended and no load is to start a new one: the view stays
  // without a page until Navigate or Reload.
  bool WebProcessGone() const { return m_bWebProcessGone; }

  // The address that a new window was asked for. The request itself is loaded into this view
  // (no second window opens) when the page could have gone there itself: a page that is not a
  // local file cannot open one. Navigations are never cancelled (the view's default policy
  // stays).
  std::function<void(const std::string& url)> onNewWindow3;
  // Every step of a load (started, committed, finished).
  std::function<void(WebKitLoadEvent event)> onLoadChanged;
  // A load that failed (unreachable address, refused connection, TLS error, an address the
  // browser refuses to load), with the address and the reason; a load given up for another one
  // is not a failure.
  std::function<void(const std::string& url, const std::string& reason)> onLoadFailed;

  // While set, the page's script dialogs are answered at once, so that none can hold the page:
  // an alert with OK, a confirm and a prompt with cancel. Each answer is reported with the
  // dialog's text. Otherwise the view shows them to the user as usual.
  void SetAnswerScriptDialogs(bool answer) { m_bAnswerScriptDialogs = answer; }
  std::function<void(const std::string& message)> onScriptDialogAnswered;

  // The directory that the page's downloads are saved in (SafeDownloadName, a new file readable
  // by its owner alone, never one written over); while it is empty, every download is refused.
  // Each download is reported in one message: "Download refused: NAME" (the name the page
  // suggested), "Download saved: FILE" or "Download failed: NAME: REASON".
  void SetDownloadDirectory(std::string dir) { m_strDownloadDir = std::move(dir); }
  std::function<void(const std::string& message)> onDownload;

 private:
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static void OnDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void OnDownloadFailed(WebKitDownload* download, GError* error, gpointer self);
  static void OnDownloadFinished(WebKitDownload* download, gpointer self);
  // Where download goes: a new file in the download directory, or refused.
  void DecideDestination(WebKitDownload* download, const std::string& suggested);
  void ReportDownload(const std::string& message);
  // Lets go of a download that has ended, or that this explorer outlives no longer.
  void ForgetDownload(WebKitDownload* download);
  void ReportLoadRefusedByTheBrowser(const std::string& committedUri);
  // Ends a web process that no longer answers, without the reload that follows a crash.
  void EndHungWebProcess();
  static void OnResponsivenessChanged(WebKitWebView* view, GParamSpec* property, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);

  // Reloads after a crash since the last finished load; a page that keeps crashing its process
  // is not reloaded for ever.
  static constexpr int kMaxCrashReloads = 3;
  int m_nCrashReloads = 0;
  bool m_bEndingHungProcess = false;
  bool m_bAnswerScriptDialogs = false;
  bool m_bWebProcessGone = false;
  // The address of the load that started last.
  std::string m_strStartedUri;
  std::string m_strDownloadDir;
  // The downloads under way, each held with the state of its signals' handlers.
  struct Download {
    std::string name;  // as the page suggested it
    std::string file;  // where it is saved; empty while refused or undecided
    bool failed = false;
  };
  std::map<WebKitDownload*, Download> m_downloads;
  static constexpr char kBlankPage[] = "about:blank";
  static constexpr char kMsgRefusedByTheBrowser[] = "refused by the browser (a restricted port)";

  WebKitWebContext* m_context;
  WebKitWebView* m_view;
  Gtk::Widget* m_widget;
};
