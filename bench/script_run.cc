/*
 * Starts a program as a child process and turns its standard output into log messages, each with
 * its arrival time in milliseconds. Output and exit reach two callbacks on the default main
 * context, which share one SRun on the caller's stack. The caller runs that context until both
 * have reported or the time is up, and removes a source still attached, since it points into that
 * SRun.
 */
#include "bench/script_run.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "browser/main_loop_wait.h"

namespace {

struct SRun {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::string pending;  // a line not ended yet
  std::vector<SLogArrival> arrivals;
  bool outputClosed = false;
  bool exited = false;
};

// A log line is "HH:MM:SS\tmessage"; the run's summary line has no tab.
void TakeLine(SRun* run, const std::string& line, double ms) {
  // In "09:08:07\tElement clicked" the tab is at 8, so the message starts at 9; later tabs stay in
  // it.
  const size_t tab = line.find('\t');
  if (tab != std::string::npos) run->arrivals.push_back({ms, line.substr(tab + 1)});
}

gboolean OnOutput(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* run = static_cast<SRun*>(data);
  // One read of what is there: a channel's own reads wait until their buffer is full.
  char buffer[4096];
  const ssize_t read = ::read(g_io_channel_unix_get_fd(channel), buffer, sizeof buffer);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - run->start)
          .count();
  if (read > 0) run->pending.append(buffer, static_cast<size_t>(read));
  // One read may end several lines, which then share one ms; an unended piece waits in pending for
  // the next read.
  for (size_t end; (end = run->pending.find('\n')) != std::string::npos;) {
    TakeLine(run, run->pending.substr(0, end), ms);
    run->pending.erase(0, end + 1);
  }
  // Zero bytes means end of output; an interrupted read keeps the watch for another call.
  if (read > 0 || (read < 0 && errno == EINTR)) return G_SOURCE_CONTINUE;
  run->outputClosed = true;
  return G_SOURCE_REMOVE;
}

void OnExited(GPid pid, gint, gpointer data) {
  static_cast<SRun*>(data)->exited = true;
  g_spawn_close_pid(pid);
}

}  // namespace

std::optional<std::vector<SLogArrival>> RunScript(const std::string& binary, const std::string& dir,
                                                  const std::string& startUrl,
                                                  const std::string& scriptFile, int timeoutMs) {
  const gchar* argv[] = {binary.c_str(),     "--start-url",      startUrl.c_str(), "--script",
                         scriptFile.c_str(), "--exit-when-done", "--log-stdout",   nullptr};
  SRun run;
  GPid pid = 0;
  gint output = -1;
  // The child watch below needs G_SPAWN_DO_NOT_REAP_CHILD.
  if (!g_spawn_async_with_pipes(
          dir.c_str(), const_cast<gchar**>(argv), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
          nullptr, &pid, nullptr, &output, nullptr, nullptr)) {
    return std::nullopt;
  }
  GIOChannel* channel = g_io_channel_unix_new(output);
  g_io_channel_set_encoding(channel, nullptr, nullptr);
  g_io_channel_set_close_on_unref(channel, TRUE);
  const guint watch =
      g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), &OnOutput, &run);
  const guint child = g_child_watch_add(pid, &OnExited, &run);
  // The exit can be reported while output is still in the pipe, so both are awaited.
  const bool ended = WaitOnMainContext([&] { return run.exited && run.outputClosed; }, timeoutMs);
  // After OnOutput returns G_SOURCE_REMOVE its source is gone, and the id must not be removed
  // again.
  if (!run.outputClosed) g_source_remove(watch);
  g_io_channel_unref(channel);
  if (!ended) {
    kill(pid, SIGKILL);
    WaitOnMainContext([&] { return run.exited; }, timeoutMs);
    if (!run.exited) g_source_remove(child);
    return std::nullopt;
  }
  return run.arrivals;
}
