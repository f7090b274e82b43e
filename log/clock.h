#pragma once

#include <ctime>
#include <optional>

// One reading of the clock, as local broken-down time; nullopt when it cannot be formed.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual std::optional<std::tm> LocalNow() = 0;
};

class CSystemClock : public IClock {
 public:
  std::optional<std::tm> LocalNow() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return std::nullopt;
    return local;
  }
};
