#include "app/velmora_app.h"

#include <glib-unix.h>
#include <gtkmm.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "app/options.h"
#include "app/private_display.h"
#include "app/profile.h"
#include "app/script_file.h"
#include "app/velmora_dlg.h"
#include "browser/demo_server.h"
#include "engine/command_help.h"
#include "files/record_file.h"
#include "tasks/script_program.h"

#ifndef VELMORA_START_URL
#define VELMORA_START_URL ""
#endif

namespace {

// The values of --var, then those of the profile's vars file.
bool ReadVariables(const Options& options, const std::string& profileDir, CVariables* variables,
                   std::string* error) {
  for (const auto& [name, value] : options.variables) variables->Set(name, value);
  return LoadProfileVariables(profileDir, variables, error);
}

// The script's blocks, checked whole ("FILE:LINE: ..." for the first fault); a variable that it
// uses must have a value, or be one that the script makes itself (${i}, a name stored). The
// variables with values are the secrets that no store may take.
std::optional<ScriptProgram> ReadProgram(const Options& options, const ScriptText& script,
                                         const CVariables& variables, std::string* error) {
  std::vector<std::string> sources;
  for (int number : script.lineNumbers)
    sources.push_back(options.scriptFile + ":" + std::to_string(number));
  std::optional<ScriptProgram> program = ReadScriptProgram(
      script.lines, sources, [&](std::string_view name) { return variables.Holds(name); }, error);
  if (!program) return std::nullopt;
  CVariables known = variables;
  for (const std::string& name : program->madeNames) known.Set(name, {});
  if (const std::optional<std::string> unknown = known.FirstUnknown(script.lines)) {
    *error = "velmora: Unknown variable: " + *unknown;
    return std::nullopt;
  }
  return program;
}

// The directory of an option (what names it in the message), made for its owner alone when it is
// missing; an empty one is none.
bool MakeOptionDir(const std::string& dir, const std::string& what, std::string* error) {
  if (dir.empty() || mkdir(dir.c_str(), 0700) == 0 || std::filesystem::is_directory(dir))
    return true;
  *error = "velmora: cannot make the " + what + " directory " + dir + ": " + std::strerror(errno);
  return false;
}

// The last name of the profile's path, for the title.
std::string ProfileName(const std::string& dir) {
  const std::filesystem::path path = std::filesystem::path(dir).lexically_normal();
  const std::string name =
      path.has_filename() ? path.filename().string() : path.parent_path().filename().string();
  return name.empty() ? dir : name;
}

ScriptPlan PlanOf(const Options& options, const ScriptText& script, ScriptProgram program) {
  ScriptPlan plan{script.lines,         {},
                  options.exitWhenDone, options.stopOnError,
                  options.repeat,       options.everyMinutes};
  for (int number : script.lineNumbers)
    plan.sources.push_back(options.scriptFile + ":" + std::to_string(number));
  if (program.HasBlocks()) plan.program = std::move(program);
  return plan;
}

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
  ScriptText script;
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
  CVariables variables;
  std::optional<ScriptProgram> program;
  if (!ReadVariables(options, profile.Dir(), &variables, &error) ||
      !(program = ReadProgram(options, script, variables, &error)) ||
      !MakeOptionDir(options.screenshotOnError, "screenshot", &error) ||
      !MakeOptionDir(options.downloadDir, "download", &error)) {
    std::cerr << error << "\n";
    return 2;
  }
  CPrivateDisplay display;
  if (options.headless && !display.Start(&error)) {
    std::cerr << error << "\n";
    return 2;
  }
  CRecordFile record;
  if (!options.recordFile.empty() && !record.Open(options.recordFile, &error)) {
    std::cerr << "velmora: " << error << "\n";
    return 2;
  }
  int gtkArgc = 1;
  // gtk_init would end the program with status 1 here, which a script run's caller reads as a
  // line not done.
  if (!gtk_init_check(&gtkArgc, &argv)) {
    const char* name = std::getenv("DISPLAY");
    std::cerr << "velmora: cannot open the display" << (name ? std::string(" ") + name : "")
              << "\n";
    return 2;
  }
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
  if (options.profileDir) dlg.ShowProfileName(ProfileName(*options.profileDir));
  if (options.logStdout) dlg.EchoLogTo(&std::cout);
  dlg.SetVariables(std::move(variables));
  dlg.ScreenshotsOnErrorIn(options.screenshotOnError);
  dlg.PaceScriptLines(options.paceMs);
  dlg.RetryNotFoundFor(options.timeoutSeconds);
  dlg.DownloadsIn(options.downloadDir);
  if (!options.scriptFile.empty() || options.exitWhenDone)
    dlg.QueueAfterFirstLoad(PlanOf(options, script, std::move(*program)));
  if (record.IsOpen()) dlg.RecordFromStart(std::move(record));
  CCloseOnSignals closeOnSignals(dlg);
  return dlg.DoModal();
}
