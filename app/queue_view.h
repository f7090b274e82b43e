#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "browser/explorer.h"
#include "engine/view_control.h"

// The view as the queued lines reach it: goto and reload start a load, and the queue takes no
// line until that load has finished (or has taken kLoadTimeout, as the first page may), so that
// the next line finds the new page; screenshot saves WebKit's snapshot.
class CQueueView : public IViewControl {
 public:
  static constexpr std::chrono::seconds kLoadTimeout{30};

  explicit CQueueView(CExplorer& explorer) : m_explorer(explorer) {}

  bool Navigate(const std::string& url) override;
  void Reload() override;
  bool SaveSnapshot(const std::string& file, std::string* error) override;

  // Whether the queue waits for a load that a line started.
  bool AwaitingLoad() const;
  void OnLoadFinished() { m_loadStarted.reset(); }

 private:
  CExplorer& m_explorer;
  std::optional<std::chrono::steady_clock::time_point> m_loadStarted;
};
