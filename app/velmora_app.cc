#include "app/velmora_app.h"

#include <glib-unix.h>
#include <gtkmm.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <vector>

#include "app/options.h"
#include "app/profile.h"
#include "app/script_file.h"
#include "app/velmora_dlg.h"
#include "browser/demo_server.h"
#include "engine/command_help.h"
#include "files/record_file.h"

#ifndef VELMORA_START_URL
#define VELMORA_START_URL ""
#endif

namespace {

// The signals that end a program from outside (kill, Ctrl+C in its terminal, the terminal
// closed) close the window for as long as they are handled: its files are saved, a script run's
// summary printed.
class CCloseOnSignals {
 public:
  explicit CCloseOnSignals(CVelmoraDlg& dlg) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
      m_sources.push_back(g_unix_signal_add(signal, &CCloseOnSignals::OnSignal, &dlg));
  }
  ~CCloseOnSignals() {
    for (guint source : m_sources) g_source_remove(source);
  }
  CCloseOnSignals(const CCloseOnSignals&) = delete;
  CCloseOnSignals& operator=(const CCloseOnSignals&) = delete;

 private:
  static gboolean OnSignal(gpointer dlg) {
    static_cast<CVelmoraDlg*>(dlg)->CloseFromOutside();
    return G_SOURCE_CONTINUE;
  }
  std::vector<guint> m_sources;
};

}  // namespace

int CVelmoraApp::InitInstance(int argc, char** argv) {
  // A write past the file size limit fails (EFBIG) and is handled as a full disk, instead of
  // ending the program in the middle of a record.
  std::signal(SIGXFSZ, SIG_IGN);
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::cerr << error << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << UsageText() << "\n" << CommandLanguageSummary();
    return 0;
  }
  std::string script;
  if (!options.scriptFile.empty() && !ReadScriptFile(options.scriptFile, &script, &error)) {
    std::cerr << error << "\n";
    return 2;
  }
  // The profile is settled before anything is shown, and held until the window has closed.
  CProfile profile;
  std::optional<std::string> profileDir =
      ChooseProfileDir(options.profileDir, SystemProfilePlaces(), &error);
  if (!profileDir || !profile.Open(*profileDir, &error)) {
    std::cerr << error << "\n";
    return 2;
  }
  CRecordFile record;
  if (!options.recordFile.empty() && !record.Open(options.recordFile, &error)) {
    std::cerr << "velmora: " << error << "\n";
    return 2;
  }
  int gtkArgc = 1;
  gtk_init(&gtkArgc, &argv);
  Gtk::Main::init_gtkmm_internals();

  std::string startUrl = !options.startUrl.empty() ? options.startUrl : VELMORA_START_URL;
  // Without a start address of its own, Velmora serves its demo game for as long as it runs.
  std::unique_ptr<CDemoServer> demo;
  if (startUrl.empty()) {
    demo = std::make_unique<CDemoServer>();
    if (!demo->Start()) {
      std::cerr << "velmora: cannot start the demo game on 127.0.0.1\n";
      return 2;  // a bad start, never to be taken for a script line that failed
    }
    startUrl = demo->BaseUrl();
  }
  CVelmoraDlg dlg(startUrl, profile.Dir());
  if (options.logStdout) dlg.EchoLogTo(&std::cout);
  if (!options.scriptFile.empty() || options.exitWhenDone)
    dlg.QueueAfterFirstLoad(script, options.exitWhenDone, options.stopOnError);
  if (record.IsOpen()) dlg.RecordFromStart(std::move(record));
  CCloseOnSignals closeOnSignals(dlg);
  return dlg.DoModal();
}
