/*
 * Answers LocalNow with whatever now holds, which is no time until set.
 */
#pragma once

#include <ctime>
#include <optional>

#include "log/clock.h"

// A settable time.
class CFixedClock : public IClock {
 public:
  std::optional<std::tm> LocalNow() override { return now; }
  std::optional<std::tm> now;
};
