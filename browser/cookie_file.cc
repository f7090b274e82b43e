#include "browser/cookie_file.h"

#include <cstdio>
#include <cstring>

#include "log/replace_file.h"

namespace {

constexpr size_t kCookieBuffer = 4096;

std::string CookieFileName(const std::string& moduleDir) { return moduleDir + "cookie"; }

}  // namespace

void RestoreCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url) {
  FILE* file = std::fopen(CookieFileName(moduleDir).c_str(), "r");
  if (file == nullptr) return;
  char buffer[kCookieBuffer] = {};
  size_t read = std::fread(buffer, 1, kCookieBuffer - 1, file);
  std::fclose(file);
  store.SetCookie(url, std::string(buffer, strnlen(buffer, read)));
}

void SaveCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url) {
  std::string text;
  if (!store.GetCookie(url, &text) || text.size() > kCookieBuffer - 1) return;
  ReplaceFile(CookieFileName(moduleDir), text);
}
