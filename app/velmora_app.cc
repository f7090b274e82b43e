#include "app/velmora_app.h"

#include <gtkmm.h>

#include <iostream>
#include <memory>

#include "app/options.h"
#include "app/script_file.h"
#include "app/velmora_dlg.h"
#include "browser/demo_server.h"
#include "log/record_file.h"

#ifndef VELMORA_START_URL
#define VELMORA_START_URL ""
#endif

int CVelmoraApp::InitInstance(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::cerr << error << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  std::string script;
  if (!options.scriptFile.empty() && !ReadScriptFile(options.scriptFile, &script, &error)) {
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
      return 1;
    }
    startUrl = demo->BaseUrl();
  }
  CVelmoraDlg dlg(startUrl);
  if (!options.scriptFile.empty() || options.exitWhenDone)
    dlg.QueueAfterFirstLoad(script, options.exitWhenDone);
  if (record.IsOpen()) dlg.RecordFromStart(std::move(record));
  dlg.DoModal();
  return 0;
}
