#pragma once

#include <string>

#include "app/text_pane.h"
#include "engine/info_pane.h"
#include "log/log_pane.h"

// The information pane and the log pane of the main window, as the engine and the log see them.
class CWindowPanes : public IInfoPane, public ILogPane {
 public:
  CWindowPanes(CTextPane& info, CTextPane& log) : m_info(info), m_log(log) {}

  void SetInfoText(const std::string& text) override { m_info.SetText(text); }
  std::string LogText() override { return m_log.GetText(); }
  void SetLogText(const std::string& text) override { m_log.SetTextKeepingLines(text); }

  // Both panes hold their new texts until ApplyDeferred (see CTextPane::DeferUpdates).
  void DeferUpdates() {
    m_log.DeferUpdates();
    m_info.DeferUpdates();
  }
  void ApplyDeferred() {
    m_log.ApplyDeferred();
    m_info.ApplyDeferred();
  }

 private:
  CTextPane& m_info;
  CTextPane& m_log;
};
