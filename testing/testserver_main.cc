// velmora-testserver [--fixtures DIR] [--request-log FILE]
//
// Serves the demo game on a free loopback port, with "/slow?ms=N" and DIR under "/fixtures/".
// Prints the base URL as one line on stdout and runs until SIGTERM or SIGINT. With --request-log,
// appends one line per request to FILE: method, path and Cookie header, separated by tabs.
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "testing/test_page_server.h"

namespace {

struct Options {
  std::string fixtures;
  std::string requestLog;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return false;
    if (arg == "--fixtures") {
      options->fixtures = argv[++i];
    } else if (arg == "--request-log") {
      options->requestLog = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

void AppendRequestLine(const std::string& file, const ServedRequest& request) {
  std::ofstream out(file, std::ios::app);
  out << request.method << '\t' << request.path << '\t' << request.cookie << '\n';
}

gboolean QuitLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::cerr << "usage: " << argv[0] << " [--fixtures DIR] [--request-log FILE]\n";
    return 2;
  }
  CTestPageServer server;
  if (!options.fixtures.empty()) server.ServeDirectory("/fixtures/", options.fixtures);
  if (!options.requestLog.empty()) {
    server.SetRequestObserver([file = options.requestLog](const ServedRequest& request) {
      AppendRequestLine(file, request);
    });
  }
  if (!server.Start()) {
    std::cerr << "velmora-testserver: cannot listen on 127.0.0.1\n";
    return 1;
  }
  std::cout << server.BaseUrl() << std::endl;

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGTERM, QuitLoop, loop);
  g_unix_signal_add(SIGINT, QuitLoop, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
