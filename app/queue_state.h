#pragma once

#include <string>

// The subtitle of the main window while the queue holds lines or is paused: "待执行 3 行",
// "待执行 3 行 · 已暂停", "已暂停", or the empty text.
std::string QueueStateText(int pendingLines, bool paused);
