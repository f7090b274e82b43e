// velmora_bench: what a command costs against the page's own floor, as pages grow.
//
// Serves generated pages (bench/bench_page.h) from the project's own server on loopback, and
// drives the real WebKit view through the real engine (ExecuteCommand, RunQueuedCommand,
// InspectElementAt and InspectAndProposeAt on CPageBridge). For every case and page size the same
// run measures both floors (bench/floor_script.h): one call into the page that does the same search
// and action in hand-written JavaScript, with the page's built-in lookups (the least work) and
// with a walk over every element; with --webdriver, the WebDriver peer's run of the same case
// takes its turn in each run as well. Then the queue's own cost per line: the real program runs a
// script end to end. Prints one JSON object per line on stdout, then a summary table on stderr,
// then the UI process's resident memory after 10 and after many commands.
//
//   scripts/xvfb.sh build/bench/velmora_bench [--sizes=1000,10000,100000] [--runs=30]
//                                             [--warmup=5] [--memory-commands=1000]
//                                             [--case=NAME] [--webdriver=COMMAND]
//                                             [--peer=FILE] [--queue-lines=100]
//                                             [--queue-runs=3]
//
// --webdriver starts the peer with the shell command COMMAND (bench/webdriver/peer.js; see
// bench/webdriver_peer.h) on the same display and takes turns with it: each run times Velmora,
// both floors and the peer, in turning order. --peer instead shows the medians of an earlier
// peer's file (its JSON lines) beside Velmora's. bench/run.sh runs it with the peer.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_page.h"
#include "bench/floor_script.h"
#include "bench/script_run.h"
#include "bench/webdriver_peer.h"
#include "browser/explorer.h"
#include "browser/json_reader.h"
#include "browser/json_writer.h"
#include "browser/main_loop_wait.h"
#include "browser/page_bridge.h"
#include "browser/world_call.h"
#include "engine/execute_command.h"
#include "engine/inspect_element.h"
#include "engine/propose_command.h"
#include "engine/record_command.h"
#include "engine/run_queued_command.h"
#include "log/activity_log.h"
#include "log/clock.h"
#include "tasks/task_table.h"
#include "testing/call_count.h"
#include "testing/memory_panes.h"
#include "testing/test_page_server.h"
#include "testing/test_support.h"

namespace {

// Only keep a broken run from hanging.
constexpr int kLoadTimeoutMs = 300000;
constexpr int kFloorTimeoutMs = 60000;
// A page that has just loaded goes on drawing for a while (a large one for seconds, in software
// rendering): the runs begin after that.
constexpr int kAfterLoadMs = 2000;
// Answers once the page has drawn its next frame (a task after its animation frame callbacks,
// which come before the frame's layout), or after 100 ms.
constexpr char kSettleScript[] =
    "return new Promise(done => {"
    "  requestAnimationFrame(() => setTimeout(done, 0));"
    "  setTimeout(done, 100);"
    "});";
// The task row that "update level" writes.
constexpr int kLevelRow = 3;

// The text that body returns in the bridge's world, where the floor runs beside the bridge;
// nullopt when it returns no text or does not answer in time.
std::optional<std::string> CallInBridgeWorld(WebKitWebView* view, std::string_view body,
                                             GVariant* arguments, int timeoutMs) {
  std::optional<ScriptValue> value = CallInWorld(view, kBridgeWorld, body, arguments, timeoutMs);
  if (!value || value->kind != ScriptValue::Kind::kText) return std::nullopt;
  return std::move(value->text);
}

struct Options {
  std::vector<int> sizes = {1000, 10000, 100000};
  int runs = 30;
  int warmup = 5;
  int memorySize = 10000;
  int memoryCommands = 1000;
  std::string only;       // measure only the case of this name
  std::string peerFile;   // an earlier WebDriver peer's medians, or empty
  std::string webdriver;  // the shell command that starts the peer to take turns with, or empty
  int queueLines = 100;   // 0: no queue run
  int queueRuns = 3;
  int queueSize = 1000;  // the elements of the script run's start page
};

// The pacing of the queue between two lines.
constexpr int kQueuePacingMs = 100;
// A queued line that does nothing to the page: its search finds nothing.
constexpr std::string_view kIdleLine = "click element that id = bench-none";
// The runs of the line's page work after each script run, paced and back to back.
constexpr int kPageWorkRuns = 30;
// Only keep a broken script run from hanging.
constexpr int kScriptTimeoutMs = 600000;

// What the floor call is asked; see bench/floor_script.h.
struct FloorQuery {
  std::string kind;
  std::string className, have, id;
  int index = 0;
  int x = bench_page::kProbeX, y = bench_page::kProbeY;
};

FloorQuery Floor(std::string kind, std::string className = "", std::string have = "",
                 std::string id = "", int index = 0) {
  return {std::move(kind), std::move(className), std::move(have), std::move(id), index};
}

// The floor of the inspector at another point than the probe's.
FloorQuery PointFloor(int x, int y) {
  FloorQuery query = Floor("point");
  query.x = x;
  query.y = y;
  return query;
}

struct FloorAnswer {
  bool found = false;
  std::string info, effect;
};

// kPropose: the inspector with its proposed command, as a right click runs them; kRecord: what
// the recorder does before a left press goes on to the page, the click's line written.
enum class Runner { kExecute, kQueued, kInspect, kPropose, kRecord };

struct Case {
  std::string name;
  std::string command;  // the line that Velmora runs, or what the inspector does
  int conditions;
  Runner runner;
  FloorQuery floor;
  // Velmora's outcome when the command did its work; empty: the floor's effect.
  std::string expected;
  // A property read leaves its text in the information pane, not the element's information lines.
  bool paneShowsEffect = false;
  // Each call, of every side, chooses the other of two options, so that each pays for a change.
  bool alternates = false;
  // The time runs on until the page has handled the command and drawn its next frame: the command
  // plus the next command ready.
  bool untilSettled = false;
};

// The line that chooses option index of the benchmark page's list.
std::string SelectLine(int index) {
  return "select " + std::to_string(index) +
         " element that className = " + std::string(bench_page::kListClass);
}

std::vector<Case> Cases() {
  using namespace bench_page;
  const std::string first(kFirstClass), last(kLastClass), button(kButtonClass), list(kListClass),
      textId(kTextId), level(kLevelClass), upgrade(kUpgradeText);
  return {
      {"click-first", "click element that className = " + first, 1, Runner::kExecute,
       Floor("click", first), "Element clicked"},
      {"click-last", "click element that className = " + last, 1, Runner::kExecute,
       Floor("click", last), "Element clicked"},
      {"click-have", "click element that className = " + button + " AND outerHTML have " + upgrade,
       2, Runner::kExecute, Floor("clickHave", button, upgrade), "Element clicked"},
      {"select-last", SelectLine(2), 1, Runner::kExecute, Floor("select", list, "", "", 2),
       "Element selected", false, true},
      {"select-ready", SelectLine(2), 1, Runner::kExecute, Floor("select", list, "", "", 2),
       "Element selected", false, true, true},
      {"read-innertext", "innerText that id = " + textId, 1, Runner::kExecute,
       Floor("readText", "", "", textId), "", true},
      {"inspect-point",
       "InspectElementAt(" + std::to_string(kProbeX) + ", " + std::to_string(kProbeY) + ")", 0,
       Runner::kInspect, Floor("point"), "shown"},
      {"inspect-propose-probe",
       "InspectAndProposeAt(" + std::to_string(kProbeX) + ", " + std::to_string(kProbeY) +
           ") with its proposal: className = bench-probe",
       1, Runner::kPropose, Floor("point"), "shown"},
      {"inspect-propose-span",
       "InspectAndProposeAt(" + std::to_string(kFillerX) + ", " + std::to_string(kFillerY) +
           ") with its proposal: elementK that className = item (its figure N is no "
           "condition)",
       1, Runner::kPropose, PointFloor(kFillerX, kFillerY), "shown"},
      {"record-press",
       "RecordUserChanges at (" + std::to_string(kProbeX) + ", " + std::to_string(kProbeY) +
           ") with its click: className = bench-probe",
       1, Runner::kRecord, Floor("point"), "recorded"},
      {"queued-update-level",
       "update level " + std::to_string(kLevelRow) + " that className = " + level, 1,
       Runner::kQueued, Floor("level", level), ""},
  };
}

struct Spread {
  double median = 0, p10 = 0, p90 = 0;
};

// Nearest-rank percentiles of the samples.
Spread SpreadOf(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double fraction) {
    const auto rank = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[rank];
  };
  return {at(0.5), at(0.1), at(0.9)};
}

// The spread of one line of the peer's medians, or nullopt when it has none.
std::optional<Spread> PeerSpreadOf(const JsonValue& medians) {
  const JsonValue* median = medians.Find("webdriver_ms");
  const JsonValue* p10 = medians.Find("webdriver_p10_ms");
  const JsonValue* p90 = medians.Find("webdriver_p90_ms");
  if (median == nullptr || p10 == nullptr || p90 == nullptr) return std::nullopt;
  return Spread{median->number, p10->number, p90->number};
}

struct Result {
  std::string name;
  int size = 0;
  int conditions = 0;
  Spread velmora, floor, walk;
  std::optional<Spread> webdriver;
  // The most of any one command: calls on the page, and bytes of its answers.
  int roundTrips = 0;
  int64_t answerBytes = 0;
  int64_t pageMarkupBytes = 0;
  bool checked = false;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The resident memory of this process in kB (VmRSS), or -1.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  return "unknown";
}

// The message of the newest log line ("HH:MM:SS\tmessage").
std::string NewestLogMessage(const std::string& log) {
  const std::string line = log.substr(0, log.find("\r\n"));
  const size_t tab = line.find('\t');
  return tab == std::string::npos ? line : line.substr(tab + 1);
}

std::string JsonText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// A shown window with the real browser wrapper, the page bridge on its view, the project's server
// and the engine's context (panes in memory, the log in a temporary directory).
class CBench {
 public:
  CBench()
      : m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
        m_page(m_explorer.View()),
        m_log(m_clock, m_panes, m_logDir.Dir()),
        m_context{m_page, m_panes, m_log} {
    gtk_window_set_default_size(GTK_WINDOW(m_window), 800, 600);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_explorer.View()));
    gtk_widget_show_all(m_window);
    m_page.onCall = m_calls.Counter();
    m_explorer.onLoadChanged = [this](WebKitLoadEvent event) {
      if (event == WEBKIT_LOAD_FINISHED) ++m_loadsFinished;
    };
    m_tasks.AddBuiltInTasks();
  }
  ~CBench() { gtk_widget_destroy(m_window); }
  CBench(const CBench&) = delete;
  CBench& operator=(const CBench&) = delete;

  bool Start() { return m_server.Start(); }

  // Serves and loads the page of size elements; the size of its markup in bytes, or nullopt
  // unless it loaded with exactly that many elements.
  std::optional<int64_t> LoadPage(int size) {
    ServePage(size);
    const int before = m_loadsFinished;
    m_explorer.Navigate(PageUrl(size));
    if (!WaitOnMainContext([&] { return m_loadsFinished > before && !m_page.Busy(); },
                           kLoadTimeoutMs) ||
        !CallInBridgeWorld(m_explorer.View(), KeepFloorScript(), g_variant_new("a{sv}", nullptr),
                           kFloorTimeoutMs)) {
      return std::nullopt;
    }
    const std::optional<std::string> answer = CallFloor(Floor("count"), kLookups);
    JsonValue counted;
    if (!answer || !ReadJson(*answer, &counted)) return std::nullopt;
    const JsonValue* count = counted.Find("count");
    const JsonValue* markup = counted.Find("markupBytes");
    if (count == nullptr || static_cast<int>(count->number) != size || markup == nullptr) {
      return std::nullopt;
    }
    WaitOnMainContext([] { return false; }, kAfterLoadMs);
    Settle();
    return static_cast<int64_t>(markup->number);
  }

  // With a peer, its run of the case is the fourth side of each run, in the same turning order;
  // its medians are the peer's own (CWebDriverPeer::End). The peer times its runs itself. Turning
  // the order keeps the sides' order around the circle, so the side after the peer is always
  // the same one: the untimed wait after the peer's turn gives it a page just called, as every
  // other side has (after an idle pause, such as the peer's turn, this machine's page answers
  // about 1 ms slower).
  Result Measure(const Case& c, int size, const Options& options, CWebDriverPeer* peer) {
    Result result;
    result.name = c.name;
    result.size = size;
    result.conditions = c.conditions;
    std::vector<double> samples[3];
    std::vector<std::function<void(int run)>> sides = {
        [&](int run) { Sample(run, options, TimeVelmora(c, &result), &samples[0]); },
        [&](int run) { Sample(run, options, TimeFloor(c, kLookups), &samples[1]); },
        [&](int run) { Sample(run, options, TimeFloor(c, kWalk), &samples[2]); }};
    const bool withPeer = peer != nullptr && peer->Does(c.name);
    if (withPeer) {
      sides.push_back([&](int run) {
        peer->Run(c.name, run, run >= options.warmup);
        Settle();
      });
    }
    const int nSides = static_cast<int>(sides.size());
    for (int run = 0; run < options.warmup + options.runs; ++run) {
      // Turning the order keeps any side from always running on a freshly used page.
      for (int i = 0; i < nSides; ++i) {
        const int side = (run + i) % nSides;
        sides[side](run);
        if (side != 1 && side != 2) continue;
        // Velmora's last run against the floor's answer, after the warm-up.
        if (run == std::max(options.warmup - 1, 0)) {
          const bool same = Check(c, side == 1 ? kLookups : kWalk);
          result.checked = (side == 1 || result.checked) && same;
        }
      }
    }
    result.velmora = SpreadOf(std::move(samples[0]));
    result.floor = SpreadOf(std::move(samples[1]));
    result.walk = SpreadOf(std::move(samples[2]));
    if (withPeer) {
      const std::optional<JsonValue> medians = peer->End(c.name, size);
      if (medians) result.webdriver = PeerSpreadOf(*medians);
    }
    return result;
  }

  // The times of the same line's runs through RunQueuedCommand, with the panes in memory: the
  // line's own page work. Each run starts pauseMs after the page has answered the one before.
  void TimeQueuedLine(const std::string& line, int runs, int pauseMs,
                      std::vector<double>* samples) {
    for (int run = 0; run < runs; ++run) {
      if (pauseMs > 0) WaitOnMainContext([] { return false; }, pauseMs);
      const auto start = std::chrono::steady_clock::now();
      RunQueuedCommand(m_context, m_tasks, line);
      samples->push_back(MillisecondsSince(start));
      Settle();
    }
  }

  std::string BaseUrl() const { return m_server.BaseUrl(); }
  std::string PageUrl(int size) const { return m_server.BaseUrl() + PagePath(size).substr(1); }

  void ServePage(int size) {
    m_server.AddPage(PagePath(size), "text/html; charset=utf-8", bench_page::Html(size));
  }

  // Runs the cases' commands in turn, count commands in all.
  void RunCommands(int count) {
    const std::vector<Case> cases = Cases();
    for (int i = 0; i < count; ++i) RunVelmora(cases[i % cases.size()]);
  }

 private:
  static constexpr std::string_view kLookups = "lookups";
  static constexpr std::string_view kWalk = "walk";

  static std::string PagePath(int size) { return "/bench-" + std::to_string(size) + ".html"; }

  // Runs the command once; its outcome (see Case::expected).
  std::string RunVelmora(const Case& c) {
    m_panes.info.clear();
    switch (c.runner) {
      case Runner::kExecute: {
        std::string result;
        ExecuteCommand(m_context, c.command, result, /*log=*/true);
        return result.empty() ? NewestLogMessage(m_panes.log) : result;
      }
      case Runner::kQueued:
        m_tasks.m_tasks[kLevelRow].levelText.clear();
        RunQueuedCommand(m_context, m_tasks, c.command);
        return m_tasks.m_tasks[kLevelRow].levelText;
      case Runner::kInspect:
        return InspectElementAt(m_page, m_page, m_panes, bench_page::kProbeX, bench_page::kProbeY)
                   ? "shown"
                   : "";
      case Runner::kPropose: {
        std::optional<std::string> proposal;
        const bool shown =
            InspectAndProposeAt(m_page, m_page, m_panes, c.floor.x, c.floor.y, &proposal);
        return shown && proposal ? "shown" : "";
      }
      case Runner::kRecord: {
        RecordingFrame frame;
        return RecordUserChanges(m_page, m_page, frame,
                                 ViewPoint{bench_page::kProbeX, bench_page::kProbeY}, true)
                       .clicked
                   ? "recorded"
                   : "";
      }
    }
    return "";
  }

  static void Sample(int run, const Options& options, double ms, std::vector<double>* samples) {
    if (run >= options.warmup) samples->push_back(ms);
  }

  // c, or for a case that alternates, c choosing the other option than the call before.
  Case ForThisCall(const Case& c) {
    if (!c.alternates) return c;
    Case now = c;
    now.floor.index = 1 + m_nAlternations++ % 2;
    now.command = SelectLine(now.floor.index);
    return now;
  }

  double TimeVelmora(const Case& c, Result* result) {
    const int tripsBefore = m_calls.trips;
    const int64_t bytesBefore = m_calls.answerBytes;
    const Case now = ForThisCall(c);
    const auto start = std::chrono::steady_clock::now();
    m_outcome = RunVelmora(now);
    const int trips = m_calls.trips - tripsBefore;
    const int64_t bytes = m_calls.answerBytes - bytesBefore;
    if (c.untilSettled) Settle();
    const double elapsed = MillisecondsSince(start);
    result->roundTrips = std::max(result->roundTrips, trips);
    result->answerBytes = std::max(result->answerBytes, bytes);
    if (!c.untilSettled) Settle();
    return elapsed;
  }

  double TimeFloor(const Case& c, std::string_view floor) {
    const FloorQuery query = ForThisCall(c).floor;
    const auto start = std::chrono::steady_clock::now();
    FloorAnswer& last = m_floors[floor == kWalk];
    last = FloorAnswer();
    JsonValue answer;
    const std::optional<std::string> text = CallFloor(query, floor);
    if (c.untilSettled) Settle();
    const double elapsed = MillisecondsSince(start);
    if (text && ReadJson(*text, &answer)) {
      const JsonValue* info = answer.Find("info");
      const JsonValue* effect = answer.Find("effect");
      last.found = info != nullptr && info->IsString();
      if (last.found) last.info = info->text;
      if (effect != nullptr && effect->IsString()) last.effect = effect->text;
    }
    if (!c.untilSettled) Settle();
    return elapsed;
  }

  // The information text without its value line: a list that each call sets to the other option
  // than the call before shows the value that the call before left.
  static std::string WithoutValue(const std::string& info) {
    const size_t at = info.rfind("\r\nvalue[");
    return at == std::string::npos ? info : info.substr(0, at + 2);
  }

  // Whether Velmora's last run showed the same element as the floor's last and did its work.
  bool Check(const Case& c, std::string_view floor) {
    const FloorAnswer& last = m_floors[floor == kWalk];
    const std::string& expected = c.expected.empty() ? last.effect : c.expected;
    const std::string& pane = c.paneShowsEffect ? last.effect : last.info;
    const bool samePane =
        c.alternates ? WithoutValue(m_panes.info) == WithoutValue(pane) : m_panes.info == pane;
    // The recorder shows nothing in the pane: its line is its outcome.
    const bool same =
        last.found && (c.runner == Runner::kRecord || samePane) && m_outcome == expected;
    if (!same) {
      std::fprintf(stderr, "%s: Velmora and the %s floor disagree: outcome [%s], expected [%s]\n",
                   c.name.c_str(), std::string(floor).c_str(), m_outcome.substr(0, 200).c_str(),
                   expected.substr(0, 200).c_str());
    }
    return same;
  }

  // The query goes as one JSON text, the cheapest way found to hand a call its values (the
  // bridge does the same).
  std::optional<std::string> CallFloor(const FloorQuery& query, std::string_view floor) {
    CJsonObject json;
    json.AddText("kind", query.kind);
    json.AddText("floor", floor);
    json.AddText("className", query.className);
    json.AddText("have", query.have);
    json.AddText("id", query.id);
    json.AddInteger("index", query.index);
    json.AddInteger("x", query.x);
    json.AddInteger("y", query.y);
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "call", "s", json.Text().c_str());
    return CallInBridgeWorld(m_explorer.View(), kFloorCall, g_variant_dict_end(&dict),
                             kFloorTimeoutMs);
  }

  // Waits, untimed, until the page has handled everything sent so far and has drawn its next
  // frame, so that no measurement pays for the one before: a choice or a click leaves the page's
  // new layout to that frame, as it does between two commands of a user. A page that draws no
  // frame is waited for 100 ms at most.
  void Settle() {
    CallInBridgeWorld(m_explorer.View(), kSettleScript, g_variant_new("a{sv}", nullptr),
                      kFloorTimeoutMs);
  }

  GtkWidget* m_window;
  CExplorer m_explorer;
  CPageBridge m_page;
  CCallCount m_calls;  // of m_page
  CTestPageServer m_server;
  CTempDir m_logDir;
  CSystemClock m_clock;
  CMemoryPanes m_panes;
  CActivityLog m_log;
  CommandContext m_context;
  CTaskTable m_tasks;
  int m_loadsFinished = 0;
  std::string m_outcome;
  int m_nAlternations = 0;  // calls of the cases that alternate, on every side
  FloorAnswer m_floors[2];  // the last answers of the lookups and of the walk
};

// "null" for a side that was not measured.
std::string MsOrNull(const std::optional<Spread>& spread, double Spread::*member) {
  if (!spread) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", (*spread).*member);
  return text;
}

void PrintJson(const Result& r, int runs) {
  std::printf(
      "{\"case\":%s,\"size\":%d,\"velmora_ms\":%.3f,\"velmora_p10_ms\":%.3f,"
      "\"velmora_p90_ms\":%.3f,\"floor_ms\":%.3f,\"floor_p10_ms\":%.3f,\"floor_p90_ms\":%.3f,"
      "\"ratio\":%.2f,\"walk_ms\":%.3f,\"walk_p10_ms\":%.3f,\"walk_p90_ms\":%.3f,"
      "\"walk_ratio\":%.2f,\"webdriver_ms\":%s,\"webdriver_p10_ms\":%s,\"webdriver_p90_ms\":%s,"
      "\"round_trips\":%d,\"conditions\":%d,\"answer_bytes\":%lld,"
      "\"page_markup_bytes\":%lld,\"runs\":%d,\"checked\":%s}\n",
      JsonText(r.name).c_str(), r.size, r.velmora.median, r.velmora.p10, r.velmora.p90,
      r.floor.median, r.floor.p10, r.floor.p90, r.velmora.median / r.floor.median, r.walk.median,
      r.walk.p10, r.walk.p90, r.velmora.median / r.walk.median,
      MsOrNull(r.webdriver, &Spread::median).c_str(), MsOrNull(r.webdriver, &Spread::p10).c_str(),
      MsOrNull(r.webdriver, &Spread::p90).c_str(), r.roundTrips, r.conditions,
      static_cast<long long>(r.answerBytes), static_cast<long long>(r.pageMarkupBytes), runs,
      r.checked ? "true" : "false");
  std::fflush(stdout);
}

// WebDriver's median and how many times Velmora's median fits in it, or a dash.
std::string PeerColumns(const Result& r) {
  if (!r.webdriver) return "- | -";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f) | %.1f", r.webdriver->median, r.webdriver->p10,
                r.webdriver->p90, r.webdriver->median / r.velmora.median);
  return text;
}

// The summary as a Markdown table.
void PrintTable(const std::vector<Result>& results) {
  std::fprintf(stderr,
               "\n| case | elements | Velmora ms median (p10-p90) | floor ms (lookups) | ratio | "
               "walk floor ms | ratio | WebDriver ms median (p10-p90) | WebDriver / Velmora | "
               "round trips (limit) | answer kB (page's markup kB) | same result |\n"
               "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
  for (const Result& r : results) {
    std::fprintf(stderr,
                 "| %s | %d | %.2f (%.2f-%.2f) | %.2f (%.2f-%.2f) | %.2f | %.2f | %.2f | %s | "
                 "%d (%d) | %.1f (%.0f) | %s |\n",
                 r.name.c_str(), r.size, r.velmora.median, r.velmora.p10, r.velmora.p90,
                 r.floor.median, r.floor.p10, r.floor.p90, r.velmora.median / r.floor.median,
                 r.walk.median, r.velmora.median / r.walk.median, PeerColumns(r).c_str(),
                 r.roundTrips, r.conditions + 2, r.answerBytes / 1024.0, r.pageMarkupBytes / 1024.0,
                 r.checked ? "yes" : "NO");
  }
}

// The peer's medians by case and size, from its JSON lines; lines that do not read are skipped.
std::map<std::pair<std::string, int>, Spread> ReadPeer(const std::string& path) {
  std::map<std::pair<std::string, int>, Spread> peer;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    JsonValue value;
    if (!ReadJson(line, &value)) continue;
    const JsonValue* name = value.Find("case");
    const JsonValue* size = value.Find("size");
    const std::optional<Spread> spread = PeerSpreadOf(value);
    if (name == nullptr || size == nullptr || !spread) continue;
    peer[{name->text, static_cast<int>(size->number)}] = *spread;
  }
  return peer;
}

// What a script run costs beyond its pacing, a line at a time.
struct QueueResult {
  int lines = 0;
  int runs = 0;
  Spread perLine;           // from one line's start to the next, the pacing subtracted
  double pageWorkMs;        // the line's own page work, paced as the queue paces it
  double backToBackWorkMs;  // the same, one run right after the other
  double OwnMs() const { return perLine.median - pageWorkMs; }
};

// The real program runs a script of lines that do nothing to the page, with its own panes and
// log file, on a page this process serves. A line's cost is taken from the time its first log
// line arrives: from one line's start to the next the queue ran the line and paced once. The
// samples are those steps, so that their median sets against the median of the page work; a
// mean over the whole run would let this machine's other jobs count as the queue's own cost.
// (Timing whole runs against an empty script gives the same, but the program's start varies by
// more than the quantity measured.) The line's page work is taken with the queue's pacing too:
// after a pause the page answers slower than back to back (this machine's processors have gone
// idle), and that is the line's cost wherever it runs, not the queue's. It is taken after each
// script run, so that both see the machine's other jobs of the same minutes.
std::optional<QueueResult> MeasureQueue(CBench& bench, const Options& options) {
  CTempDir dir;
  // Run from a copy, so that the log, cookie and level files land in the temporary directory.
  const std::string binary = dir.Dir() + "velmora";
  std::error_code error;
  std::filesystem::copy_file(VELMORA_BINARY, binary, error);
  if (error) return std::nullopt;
  std::string script;
  for (int i = 0; i < options.queueLines; ++i) script.append(kIdleLine).append("\n");
  std::ofstream(dir.Dir() + "idle.txt") << script;

  QueueResult result;
  result.lines = options.queueLines;
  result.runs = options.queueRuns;
  std::vector<double> perLine, pageWork, backToBackWork;
  for (int run = 0; run < options.queueRuns; ++run) {
    const auto arrivals = RunScript(binary, dir.Dir(), bench.PageUrl(options.queueSize),
                                    dir.Dir() + "idle.txt", kScriptTimeoutMs);
    if (!arrivals) return std::nullopt;
    std::vector<double> starts;
    for (const LogArrival& a : *arrivals)
      if (a.message == kIdleLine) starts.push_back(a.ms);
    if (starts.size() != static_cast<size_t>(options.queueLines)) return std::nullopt;
    for (size_t i = 1; i < starts.size(); ++i)
      perLine.push_back(starts[i] - starts[i - 1] - kQueuePacingMs);
    bench.TimeQueuedLine(std::string(kIdleLine), kPageWorkRuns, kQueuePacingMs, &pageWork);
    bench.TimeQueuedLine(std::string(kIdleLine), kPageWorkRuns, 0, &backToBackWork);
  }
  result.perLine = SpreadOf(std::move(perLine));
  result.pageWorkMs = SpreadOf(std::move(pageWork)).median;
  result.backToBackWorkMs = SpreadOf(std::move(backToBackWork)).median;
  return result;
}

void PrintQueue(const QueueResult& q, int size) {
  std::printf(
      "{\"case\":\"queue-line\",\"size\":%d,\"lines\":%d,\"runs\":%d,\"per_line_ms\":%.3f,"
      "\"per_line_p10_ms\":%.3f,\"per_line_p90_ms\":%.3f,\"page_work_ms\":%.3f,"
      "\"page_work_back_to_back_ms\":%.3f,\"queue_own_ms\":%.3f}\n",
      size, q.lines, q.runs, q.perLine.median, q.perLine.p10, q.perLine.p90, q.pageWorkMs,
      q.backToBackWorkMs, q.OwnMs());
  std::fflush(stdout);
}

void PrintQueueTable(const QueueResult& q, int size) {
  std::fprintf(stderr,
               "\nThe queue, %d lines \"%s\" through --script on the %d-element page, %d runs:\n"
               "| per line beyond the %d ms pacing, median (p10-p90) | the line's page work, "
               "paced (back to back) | the queue's own cost (against back to back) |\n"
               "|---:|---:|---:|\n| %.2f (%.2f-%.2f) ms | %.2f (%.2f) ms | %.2f (%.2f) ms |\n",
               q.lines, std::string(kIdleLine).c_str(), size, q.runs, kQueuePacingMs,
               q.perLine.median, q.perLine.p10, q.perLine.p90, q.pageWorkMs, q.backToBackWorkMs,
               q.OwnMs(), q.perLine.median - q.backToBackWorkMs);
}

// Every case at every size. With a peer command, the peer takes its turns in the runs and ends
// with them; it loads each page after Velmora's view has, so that the two loads do not overlap.
std::optional<std::vector<Result>> MeasureCases(CBench& bench, const Options& options) {
  std::unique_ptr<CWebDriverPeer> webdriver;
  if (!options.webdriver.empty()) {
    webdriver = std::make_unique<CWebDriverPeer>();
    if (!webdriver->Start(options.webdriver)) webdriver.reset();
  }
  const auto earlierPeer = ReadPeer(options.peerFile);
  std::vector<Result> results;
  for (const int size : options.sizes) {
    const std::optional<int64_t> markupBytes = bench.LoadPage(size);
    if (!markupBytes) {
      std::fprintf(stderr, "velmora_bench: the page of %d elements did not load\n", size);
      return std::nullopt;
    }
    if (webdriver) webdriver->Load(bench.PageUrl(size));
    for (const Case& c : Cases()) {
      if (!options.only.empty() && c.name != options.only) continue;
      results.push_back(bench.Measure(c, size, options, webdriver.get()));
      results.back().pageMarkupBytes = *markupBytes;
      const auto found = earlierPeer.find({c.name, size});
      if (found != earlierPeer.end()) results.back().webdriver = found->second;
      PrintJson(results.back(), options.runs);
    }
  }
  return results;
}

bool ParseSizes(const std::string& text, std::vector<int>* sizes) {
  sizes->clear();
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    const int size = std::atoi(item.c_str());
    if (size < bench_page::kMinElements) return false;
    sizes->push_back(size);
  }
  return !sizes->empty();
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
    const int number = std::atoi(value.c_str());
    bool valid = false;
    if (name == "--sizes") valid = ParseSizes(value, &options.sizes);
    if (name == "--runs") valid = (options.runs = number) > 0;
    if (name == "--warmup") valid = (options.warmup = number) >= 0;
    if (name == "--memory-commands") valid = (options.memoryCommands = number) >= 10;
    if (name == "--case") valid = !(options.only = value).empty();
    if (name == "--peer") valid = !(options.peerFile = value).empty();
    if (name == "--webdriver") valid = !(options.webdriver = value).empty();
    if (name == "--queue-lines") valid = (options.queueLines = number) >= 0 && number != 1;
    if (name == "--queue-runs") valid = (options.queueRuns = number) > 0;
    if (!valid) return std::nullopt;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: velmora_bench [--sizes=1000,10000,100000] [--runs=30] [--warmup=5] "
                 "[--memory-commands=1000] [--case=NAME] [--webdriver=COMMAND] [--peer=FILE] "
                 "[--queue-lines=100] [--queue-runs=3]\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);
  Gtk::Main::init_gtkmm_internals();
  CBench bench;
  if (!bench.Start()) {
    std::fprintf(stderr, "velmora_bench: the server did not start\n");
    return 1;
  }
  std::fprintf(stderr, "machine: %ld processors, %s; WebKitGTK %u.%u.%u\n",
               sysconf(_SC_NPROCESSORS_ONLN), CpuModel().c_str(), webkit_get_major_version(),
               webkit_get_minor_version(), webkit_get_micro_version());

  const std::optional<std::vector<Result>> results = MeasureCases(bench, *options);
  if (!results) return 1;

  if (!bench.LoadPage(options->memorySize)) return 1;
  bench.RunCommands(10);
  const long after10 = ResidentKilobytes();
  bench.RunCommands(options->memoryCommands - 10);
  const long afterMany = ResidentKilobytes();
  std::printf(
      "{\"case\":\"memory\",\"size\":%d,\"commands\":%d,\"vmrss_kb_after_10\":%ld,"
      "\"vmrss_kb_after_all\":%ld,\"growth_kb\":%ld}\n",
      options->memorySize, options->memoryCommands, after10, afterMany, afterMany - after10);

  std::optional<QueueResult> queue;
  if (options->queueLines > 0) {
    if (!bench.LoadPage(options->queueSize) || !(queue = MeasureQueue(bench, *options))) {
      std::fprintf(stderr, "velmora_bench: the script run did not go as planned\n");
      return 1;
    }
    PrintQueue(*queue, options->queueSize);
  }

  PrintTable(*results);
  if (queue) PrintQueueTable(*queue, options->queueSize);
  std::fprintf(
      stderr,
      "\nVmRSS on the %d-element page: %ld kB after 10 commands, %ld kB after %d (%+ld kB)\n",
      options->memorySize, after10, afterMany, options->memoryCommands, afterMany - after10);
  return 0;
}
