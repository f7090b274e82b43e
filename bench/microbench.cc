// Microbenchmarks of the command engine and the activity log, without a page or a display: the
// parser on the lines of the built-in task scripts and on long lines, and one log line into a
// full log pane. Run by hand: build/bench/velmora_microbench

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/info_pane.h"
#include "engine/parse_command.h"
#include "log/activity_log.h"
#include "log/clock.h"
#include "tasks/task_table.h"
#include "testing/fixed_clock.h"
#include "testing/memory_panes.h"
#include "testing/test_support.h"

namespace {

// Every line of the built-in rows' upgrade and check scripts.
std::vector<std::string> TaskScriptLines() {
  auto tasks = std::make_unique<CTaskTable>();
  tasks->AddBuiltInTasks();
  std::vector<std::string> lines;
  for (int row = 0; row < tasks->m_nTaskCount; ++row) {
    const TaskEntry& entry = tasks->m_tasks[row];
    for (const std::string* script : {&entry.upgradeScript, &entry.checkScript}) {
      std::istringstream in(*script);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
  }
  return lines;
}

void BM_ParseTaskScriptLines(benchmark::State& state) {
  const std::vector<std::string> lines = TaskScriptLines();
  for (auto _ : state) {
    for (const std::string& line : lines) benchmark::DoNotOptimize(ParseCommand(line));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ParseTaskScriptLines);

// A line of at least size bytes made of conditions joined by "AND " (only kMaxConditions are read).
std::string LineOfManyConditions(std::size_t size) {
  std::string line = "click element that ";
  while (line.size() < size) line += "className = send-btn5 AND ";
  return line;
}

// A line of at least size bytes with one long value and no "AND ": the search for the end of the
// value runs through the whole line.
std::string LineOfOneLongValue(std::size_t size) {
  std::string line = "click element that outerHTML have ";
  while (line.size() < size) line += "开始升级 and more ";
  return line;
}

void BM_ParseLongLine(benchmark::State& state, std::string (*makeLine)(std::size_t)) {
  const std::string line = makeLine(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ParseCommand(line));
}
BENCHMARK_CAPTURE(BM_ParseLongLine, many_conditions, &LineOfManyConditions)
    ->Arg(10 << 10)
    ->Arg(100 << 10);
BENCHMARK_CAPTURE(BM_ParseLongLine, one_long_value, &LineOfOneLongValue)
    ->Arg(10 << 10)
    ->Arg(100 << 10);

// A log pane that holds its 100 lines, the bottom one without a line break.
std::string FullLogPane() {
  std::string pane;
  for (int i = 0; i < CActivityLog::kMaxPaneLines; ++i) {
    if (i > 0) pane += "\r\n";
    pane += "09:08:07\tclick element that className = send-btn5 AND outerHTML have 开始升级";
  }
  return pane;
}

// One line into the full pane (which drops its bottom line) and the day's file in a temporary
// directory.
void BM_WriteLogIntoFullPane(benchmark::State& state) {
  CTempDir dir;
  CFixedClock clock;
  clock.now = LocalTime(2008, 3, 5, 9, 8, 7);
  CMemoryPanes panes;
  panes.log = FullLogPane();
  CActivityLog log(clock, panes, dir.Dir());
  for (auto _ : state) log.WriteLog("Element clicked");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLogIntoFullPane);

}  // namespace
