#pragma once

#include <string>

#include "engine/page.h"

// The subtitle of the main window while the queue holds lines or is paused, or a frame below the
// top document is the one searched: "待执行 3 行", "待执行 3 行 · 已暂停", "已暂停",
// "待执行 3 行 · frame 2/0", "frame 1", or the empty text.
std::string QueueStateText(int pendingLines, bool paused, const FramePath& frame);
