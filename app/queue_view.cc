/*
 * Forwards page commands to the explorer and times the loads that they start.
 */
#include "app/queue_view.h"

#include "app/options.h"
#include "browser/page_snapshot.h"

bool CQueueView::Navigate(const std::string& url) {
  if (!IsAbsoluteUri(url)) return false;
  // Set before the call, so that a finish reported during it still clears the time.
  m_loadStarted = std::chrono::steady_clock::now();
  m_explorer.Navigate(url);
  return true;
}

void CQueueView::Reload() {
  m_loadStarted = std::chrono::steady_clock::now();
  m_explorer.Reload();
}

bool CQueueView::SaveSnapshot(const std::string& file, std::string* error) {
  return SavePageSnapshot(m_explorer.View(), file, error);
}

bool CQueueView::AwaitingLoad() const {
  // Past 30 seconds this is false even with the time still set.
  return m_loadStarted && std::chrono::steady_clock::now() - *m_loadStarted < kLoadTimeout;
}
