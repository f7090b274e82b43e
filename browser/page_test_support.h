#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/browser_test_support.h"
#include "browser/view_input.h"
#include "browser/world_call.h"
#include "engine/execute_command.h"
#include "engine/info_pane.h"
#include "log/activity_log.h"
#include "log/clock.h"
#include "testing/fixed_clock.h"
#include "testing/memory_panes.h"
#include "testing/test_support.h"

// Browser tests beyond the shared fixture: the page's own world, polling, and commands run as the
// execute button runs them.

// Tries done() until it holds, with a short turn of the main loop between tries; false when that
// takes too long. Unlike WaitFor, done() may itself wait for the page.
inline bool PollUntil(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + gint64{kBrowserTestTimeoutMs} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return false;
    WaitOnMainContext([] { return false; }, 10);
  }
  return true;
}

// The text of the value of script, run in the page's own world ("" when it gives none).
inline std::string EvaluateInPage(WebKitWebView* view, const std::string& script) {
  const auto value = std::make_shared<ScriptValue>();
  EXPECT_TRUE(CallAndWait(
      [&](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, cancellable,
                                            callback, data);
      },
      [value](GObject* source, GAsyncResult* result) {
        *value = TakeScriptValue(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
      },
      kBrowserTestTimeoutMs))
      << script;
  return value->text;
}

// A browser test that runs commands as the execute button does: the interactive executor on the
// real bridge, with the panes in memory and the activity log in a temporary directory.
class CommandBrowserTest : public BrowserTest {
 protected:
  // Runs line with logging on; m_result takes its result text.
  ExecResult Run(const std::string& line) { return RunOn(m_context, line); }
  // The same on another page, with these panes and log.
  ExecResult RunOn(CommandContext& context, const std::string& line) {
    m_panes.log.clear();
    m_strLastLine = line;
    return ExecuteCommand(context, line, m_result, true);
  }

  // Runs line until the page is no longer busy and gives the first other result; EXEC_BUSY only
  // when that takes too long.
  ExecResult RunUntilNotBusy(const std::string& line) {
    ExecResult code = EXEC_BUSY;
    PollUntil([&] { return (code = Run(line)) != EXEC_BUSY; });
    return code;
  }

  // The line that the last Run logged after its command line, or "" when it logged none.
  std::string Message() const {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = m_panes.log.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      // The clock gives no time, so each line is a tab and the message.
      lines.insert(lines.begin(), m_panes.log.substr(start + 1, end - start - 1));
    }
    EXPECT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 2u) << m_panes.log;
    if (lines.empty()) return "";
    EXPECT_EQ(lines.front(), m_strLastLine);
    return lines.size() > 1 ? lines[1] : "";
  }

  // The result text of a property-reading command that must succeed.
  std::string Read(const std::string& line) {
    EXPECT_EQ(Run(line), EXEC_DONE) << line << ": " << Message();
    return m_result;
  }

  CTempDir m_dir;
  CFixedClock m_clock;
  CMemoryPanes m_panes;
  CActivityLog m_log{m_clock, m_panes, m_dir.Dir()};
  CViewInput m_input{m_explorer.View(), m_page};
  CommandContext m_context{m_page, m_panes, m_log, m_input};
  std::string m_result;
  std::string m_strLastLine;
};
