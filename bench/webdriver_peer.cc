/*
 * Runs a child process and talks to it over its standard input and output, one line of JSON per
 * message. Start spawns the child and takes its first line as the list of cases; after that Load,
 * Run and End each build a question for Ask, which writes it and lets NextLine wait for the
 * answer. A failed exchange goes through Fail, which closes m_input, so Does turns false and later
 * questions return empty at once.
 */
#include "bench/webdriver_peer.h"

#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "browser/json_writer.h"
#include "browser/main_loop_wait.h"

namespace {

// The peer starts WebKitWebDriver and MiniBrowser first.
constexpr int kStartTimeoutMs = 120000;
// A page of a million elements takes MiniBrowser a while.
constexpr int kLoadTimeoutMs = 300000;
constexpr int kRunTimeoutMs = 60000;
// How long the peer may take to end its session once its input ends.
constexpr int kEndTimeoutMs = 10000;

struct Reading {
  // Points at m_pending, so bytes that arrive after the first newline survive this Reading and
  // serve the next NextLine.
  std::string* pending;
  bool closed = false;
};

// Takes at most 4096 bytes per dispatch, so a longer line builds up over several. A read of 0 is
// end of file, and errors other than EINTR count as closed too.
gboolean OnOutput(gint fd, GIOCondition, gpointer data) {
  auto* reading = static_cast<Reading*>(data);
  char buffer[4096];
  const ssize_t read = ::read(fd, buffer, sizeof buffer);
  if (read > 0) reading->pending->append(buffer, static_cast<size_t>(read));
  if (read > 0 || (read < 0 && errno == EINTR)) return G_SOURCE_CONTINUE;
  reading->closed = true;
  return G_SOURCE_REMOVE;
}

bool WriteAll(int fd, const std::string& text) {
  // A pipe may accept only part of the text, so the loop resumes at done.
  for (size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

void OnExited(GPid pid, gint, gpointer exited) {
  *static_cast<bool*>(exited) = true;
  g_spawn_close_pid(pid);
}

}  // namespace

CWebDriverPeer::~CWebDriverPeer() {
  if (m_pid < 0) return;
  // Fail may have closed the input already. End of input is the peer's cue to finish; SIGTERM
  // follows only if it overstays.
  if (m_input >= 0) close(m_input);
  if (!WaitOnMainContext([this] { return m_bExited; }, kEndTimeoutMs)) {
    kill(m_pid, SIGTERM);
    WaitOnMainContext([this] { return m_bExited; }, kEndTimeoutMs);
  }
  // The watch holds a pointer to m_bExited and must not outlive this object. Once the child has
  // exited, GLib has dropped the source itself.
  if (!m_bExited) g_source_remove(m_childWatch);
  close(m_output);
}

bool CWebDriverPeer::Start(const std::string& command) {
  // A peer that has gone away fails the next question, not the whole benchmark.
  signal(SIGPIPE, SIG_IGN);
  // With exec a simple command replaces the shell, so m_pid is the peer and SIGTERM reaches it
  // directly.
  const std::string exec = "exec " + command;
  const gchar* argv[] = {"/bin/sh", "-c", exec.c_str(), nullptr};
  GPid pid = 0;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &m_input,
                                &m_output, nullptr, nullptr)) {
    std::fprintf(stderr, "velmora_bench: the WebDriver peer did not start: %s\n", command.c_str());
    return false;
  }
  m_pid = pid;
  m_childWatch = g_child_watch_add(pid, &OnExited, &m_bExited);
  const std::optional<JsonValue> ready = NextLine(kStartTimeoutMs);
  const JsonValue* cases = ready ? ready->Find("cases") : nullptr;
  if (cases == nullptr || !cases->IsArray()) {
    Fail("did not tell its cases");
    return false;
  }
  for (const JsonValue& name : cases->items) m_cases.push_back(name.text);
  return true;
}

bool CWebDriverPeer::Does(const std::string& caseName) const {
  return m_input >= 0 && std::find(m_cases.begin(), m_cases.end(), caseName) != m_cases.end();
}

bool CWebDriverPeer::Load(const std::string& url) {
  CJsonObject question;
  question.AddText("load", url);
  return Ask(question.Text(), kLoadTimeoutMs).has_value();
}

// Run("a", 3, true) sends run "a", i 3 and counted 1. An answer without a numeric ms gives nullopt
// but leaves the session open.
std::optional<double> CWebDriverPeer::Run(const std::string& caseName, int run, bool counted) {
  CJsonObject question;
  question.AddText("run", caseName);
  question.AddInteger("i", run);
  question.AddInteger("counted", counted ? 1 : 0);
  const std::optional<JsonValue> answer = Ask(question.Text(), kRunTimeoutMs);
  const JsonValue* ms = answer ? answer->Find("ms") : nullptr;
  if (ms == nullptr || ms->kind != JsonValue::Kind::kNumber) return std::nullopt;
  return ms->number;
}

std::optional<JsonValue> CWebDriverPeer::End(const std::string& caseName, int size) {
  CJsonObject question;
  question.AddText("end", caseName);
  question.AddInteger("size", size);
  return Ask(question.Text(), kRunTimeoutMs);
}

std::optional<JsonValue> CWebDriverPeer::Ask(const std::string& question, int timeoutMs) {
  if (m_input < 0) return std::nullopt;
  if (!WriteAll(m_input, question + "\n")) {
    Fail("took no question");
    return std::nullopt;
  }
  std::optional<JsonValue> answer = NextLine(timeoutMs);
  if (!answer) return std::nullopt;
  const JsonValue* error = answer->Find("error");
  // An error answer closes the session for all later cases, not just this one.
  if (error != nullptr) {
    Fail("answered " + question + " with an error: " + error->text);
    return std::nullopt;
  }
  return answer;
}

std::optional<JsonValue> CWebDriverPeer::NextLine(int timeoutMs) {
  Reading reading{&m_pending};
  const guint watch =
      g_unix_fd_add(m_output, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), &OnOutput, &reading);
  const bool ended = WaitOnMainContext(
      [&] { return reading.closed || m_pending.find('\n') != std::string::npos; }, timeoutMs);
  // The source points at the local reading, so it must go before returning; if closed is set,
  // OnOutput has already removed it.
  if (!reading.closed) g_source_remove(watch);
  const size_t end = m_pending.find('\n');
  // A complete line still counts when the peer closed its output right after it.
  if (!ended || end == std::string::npos) {
    Fail(reading.closed ? "ended" : "did not answer in time");
    return std::nullopt;
  }
  JsonValue line;
  const bool read = ReadJson(std::string_view(m_pending).substr(0, end), &line);
  // Drops the line and its newline even if parsing failed: with {"ms":4} end is 8, so 9 bytes go
  // and the rest waits.
  m_pending.erase(0, end + 1);
  if (!read) {
    Fail("answered no JSON line");
    return std::nullopt;
  }
  return line;
}

// Asks nothing more: closing its input ends the peer.
void CWebDriverPeer::Fail(const std::string& why) {
  std::fprintf(stderr, "velmora_bench: the WebDriver peer %s; its columns stay empty from here\n",
               why.c_str());
  if (m_input >= 0) close(m_input);
  // Marks the input as closed, so neither a second Fail nor the destructor closes the descriptor
  // again.
  m_input = -1;
}
