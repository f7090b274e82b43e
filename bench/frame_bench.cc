// velmora_frame_bench: what a command costs in each kind of frame: the top document, a frame of
// the same origin, a frame of another origin (the server's other loopback name) and a frame of
// the same origin inside a frame of another, all through the real engine (ExecuteCommand) and
// WebKit view. Each frame holds the same page of `--size` elements; the command searches with and
// without narrowing, and clicks. Prints one line per frame and command: the median and the 90th
// percentile of the wall time per command, and the bridge calls per command; then the same of
// placing the element's box in the view for its outline afterwards (LastElementBox); then the
// same for the recorder's press at the frame's target and its Enter in the frame's field whose
// text changed.
//
//   scripts/xvfb.sh build/bench/velmora_frame_bench [--size=1000] [--runs=200]
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/explorer.h"
#include "browser/main_loop_wait.h"
#include "browser/page_bridge.h"
#include "engine/execute_command.h"
#include "engine/record_command.h"
#include "log/activity_log.h"
#include "testing/fixed_clock.h"
#include "testing/memory_panes.h"
#include "testing/test_page_server.h"
#include "testing/test_support.h"

namespace {

constexpr int kLoadTimeoutMs = 60000;

// A page of size elements: rows of a class, one of which is the target, clicked by its id, and a
// field; the target and the field stay in the top left corner of the viewport, where the
// recorder's press finds them.
std::string InnerPage(int size) {
  std::string body;
  for (int i = 0; i < size; ++i) {
    body += "<span class=\"row\" title=\"r " + std::to_string(i) + "\">" + std::to_string(i) +
            "</span>";
  }
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>inner</title></head><body>" +
         body +
         "<button id=\"target\" style=\"position: fixed; left: 0; top: 0\" "
         "onclick=\"this.title = +this.title + 1\">go</button>"
         "<input id=\"field\" style=\"position: fixed; left: 0; top: 40px\">"
         "</body></html>";
}

// The frames stand side by side at the top of the viewport, without borders: the frame of the
// same origin, the one of the other, and the one nested in that (at its own left there).
constexpr int kFrameLeft[] = {0, 100, 420};
constexpr int kNestLeft = 100;

std::string FixedFrame(int left, const std::string& id, const std::string& src) {
  return "<iframe style=\"position: fixed; top: 0; border: 0; left: " + std::to_string(left) +
         "px\" id=\"" + id + "\"" + (src.empty() ? "" : " src=\"" + src + "\"") + "></iframe>";
}

// The same page, with a frame of the same origin and one of the other, which holds the page
// with a frame of its own origin.
std::string OuterPage(int size) {
  std::string page = InnerPage(size);
  page.insert(page.find("</body>"),
              FixedFrame(kFrameLeft[1], "same", "/inner") + FixedFrame(kFrameLeft[2], "cross", "") +
                  "<script>document.getElementById('cross').src = 'http://localhost:' + "
                  "location.port + '/nest';</script>");
  return page;
}

std::string NestPage(int size) {
  std::string page = InnerPage(size);
  page.insert(page.find("</body>"), FixedFrame(kNestLeft, "deep", "/inner"));
  return page;
}

struct Frame {
  const char* name;
  std::vector<const char*> lines;  // the frame lines that choose it, from the top
  int left;                        // where its viewport begins in the view
};

const Frame kFrames[] = {
    {"top", {}, 0},
    {"same-origin frame", {"frame that id = same"}, kFrameLeft[1]},
    {"cross-origin frame", {"frame that id = cross"}, kFrameLeft[2]},
    {"frame in cross",
     {"frame that id = cross", "frame that id = deep"},
     kFrameLeft[2] + kNestLeft},
};

const char* const kCommands[] = {
    "click element that id = target",
    "innerText element that className = row AND title = r 7",
    "innerText element that tagName = BUTTON",
};

int Option(int argc, char** argv, std::string_view name, int fallback) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(name)) return std::atoi(argv[i] + name.size());
  }
  return fallback;
}

double Percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int size = Option(argc, argv, "--size=", 1000);
  const int runs = std::max(Option(argc, argv, "--runs=", 200), 1);
  gtk_init(nullptr, nullptr);
  Gtk::Main::init_gtkmm_internals();
  CTestPageServer server;
  if (!server.Start()) return 1;
  server.AddPage("/outer", "text/html", OuterPage(size));
  server.AddPage("/inner", "text/html", InnerPage(size));
  server.AddPage("/nest", "text/html", NestPage(size));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  CExplorer explorer;
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(explorer.View()));
  gtk_widget_show_all(window);
  CPageBridge page(explorer.View());
  int calls = 0;
  page.onCall = [&calls](std::size_t) { ++calls; };
  bool loaded = false;
  explorer.onLoadChanged = [&loaded](WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_FINISHED) loaded = true;
  };
  explorer.Navigate(server.BaseUrl() + "outer");
  if (!WaitOnMainContext([&] { return loaded && !page.Busy(); }, kLoadTimeoutMs)) return 1;
  WaitOnMainContext([] { return false; }, 1000);  // the frames' bridges get ready

  CTempDir dir;
  CFixedClock clock;
  CMemoryPanes panes;
  CActivityLog log(clock, panes, dir.Dir());
  CommandContext context{page, panes, log};
  std::string result;
  std::printf("WebKitGTK %u.%u.%u, %d elements a document, %d runs\n", webkit_get_major_version(),
              webkit_get_minor_version(), webkit_get_micro_version(), size, runs);
  // Runs the frame lines that choose frame, from the top.
  const auto choose = [&](const Frame& frame) {
    ExecuteCommand(context, "frame top", result, false);
    return std::all_of(frame.lines.begin(), frame.lines.end(), [&](const char* line) {
      return ExecuteCommand(context, line, result, false) == EXEC_DONE;
    });
  };
  for (const Frame& frame : kFrames) {
    if (!choose(frame)) {
      std::fprintf(stderr, "velmora_frame_bench: %s not chosen\n", frame.name);
      return 1;
    }
    for (const char* command : kCommands) {
      std::vector<double> ms, outlineMs;
      int commandCalls = 0, outlineCalls = 0;
      calls = 0;
      for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (ExecuteCommand(context, command, result, false) != EXEC_DONE) {
          std::fprintf(stderr, "velmora_frame_bench: %s failed in %s\n", command, frame.name);
          return 1;
        }
        const auto executed = std::chrono::steady_clock::now();
        commandCalls += std::exchange(calls, 0);
        page.LastElementBox();
        const auto placed = std::chrono::steady_clock::now();
        outlineCalls += std::exchange(calls, 0);
        ms.push_back(std::chrono::duration<double, std::milli>(executed - start).count());
        outlineMs.push_back(std::chrono::duration<double, std::milli>(placed - executed).count());
      }
      std::printf("%-20s %-58s median %6.2f ms  p90 %6.2f ms  calls %.1f\n", frame.name, command,
                  Percentile(ms, 0.5), Percentile(ms, 0.9),
                  static_cast<double>(commandCalls) / runs);
      std::printf("%-20s %-58s median %6.2f ms  p90 %6.2f ms  calls %.1f\n", frame.name,
                  "  its outline", Percentile(outlineMs, 0.5), Percentile(outlineMs, 0.9),
                  static_cast<double>(outlineCalls) / runs);
    }
  }
  // The recorder, from the top frame: a press at the target of each frame, and Enter in the field
  // of each frame whose text changed since. The field takes the focus by "press Left", which a
  // frame of another origin refuses to the bridge's script: the focus stays where it was, and
  // that frame has no Enter.
  for (const Frame& frame : kFrames) {
    choose(frame);
    ExecuteCommand(context, "press Left element that id = field", result, false);
    ExecuteCommand(context, "frame top", result, false);
    for (const bool press : {true, false}) {
      std::vector<double> ms;
      int recordCalls = 0;
      for (int run = 0; run < runs; ++run) {
        if (!press) {
          choose(frame);
          ExecuteCommand(context, "set element = [v" + std::to_string(run) + "] that id = field",
                         result, false);
          ExecuteCommand(context, "frame top", result, false);
        }
        RecordingFrame recording;
        calls = 0;
        const auto start = std::chrono::steady_clock::now();
        const RecordedChanges recorded =
            press ? RecordUserChanges(page, page, recording, ViewPoint{frame.left + 5, 5}, true)
                  : RecordUserChanges(page, page, recording, ViewPoint{-1, -1}, false, "Enter");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        recordCalls += calls;
        const bool typed =
            std::any_of(recorded.lines.begin(), recorded.lines.end(),
                        [](const std::string& line) { return line.starts_with("set"); });
        if (!press && !typed) break;
        if (press && !recorded.clicked) {
          std::fprintf(stderr, "velmora_frame_bench: nothing recorded in %s\n", frame.name);
          return 1;
        }
      }
      if (ms.size() < static_cast<size_t>(runs)) continue;
      std::printf("%-20s %-58s median %6.2f ms  p90 %6.2f ms  calls %.1f\n", frame.name,
                  press ? "recorded press at the target" : "recorded Enter in the changed field",
                  Percentile(ms, 0.5), Percentile(ms, 0.9),
                  static_cast<double>(recordCalls) / runs);
    }
  }
  gtk_widget_destroy(window);
  return 0;
}
