#include "app/queue_state.h"

std::string QueueStateText(int pendingLines, bool paused) {
  std::string text = pendingLines > 0 ? "待执行 " + std::to_string(pendingLines) + " 行" : "";
  if (paused) text += text.empty() ? "已暂停" : " · 已暂停";
  return text;
}
