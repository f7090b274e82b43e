#include "app/module_dir.h"

#include <unistd.h>

std::string ModuleDirOf(const std::string& exePath) {
  // The scan runs from the terminating zero down to position 1; position 0 is never examined.
  for (size_t i = exePath.size(); i >= 1; --i) {
    if (i < exePath.size() && exePath[i] == '/') return exePath.substr(0, i + 1);
  }
  return {};
}

std::string GetModuleDir() {
  char path[1024];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return {};
  return ModuleDirOf(std::string(path, static_cast<size_t>(n)));
}
