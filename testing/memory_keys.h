#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/view_control.h"

// The view's keys in memory: the keys pressed, in order.
class CMemoryKeys : public IViewKeys {
 public:
  bool PressKey(std::string_view key) override {
    pressed.emplace_back(key);
    return true;
  }

  std::vector<std::string> pressed;
};
