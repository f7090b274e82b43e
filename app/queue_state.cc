/*
 * Builds the subtitle part by part; the separator goes in only when some text already stands
 * before the new part.
 */
#include "app/queue_state.h"

std::string QueueStateText(int pendingLines, bool paused, const FramePath& frame) {
  std::string text = pendingLines > 0 ? "待执行 " + std::to_string(pendingLines) + " 行" : "";
  const auto add = [&text](const std::string& part) { text += text.empty() ? part : " · " + part; };
  if (paused) add("已暂停");
  if (!frame.empty()) add("frame " + FrameText(frame));
  return text;
}
