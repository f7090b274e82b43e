#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Counts the calls that a page bridge makes on its page and the bytes of their answers, through
// the bridge's onCall: `bridge.onCall = count.Counter();`.
struct CCallCount {
  int trips = 0;
  int64_t answerBytes = 0;

  std::function<void(std::size_t)> Counter() {
    return [this](std::size_t bytes) {
      ++trips;
      answerBytes += static_cast<int64_t>(bytes);
    };
  }
};
