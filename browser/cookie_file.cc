#include "browser/cookie_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kCookieBuffer = 4096;

std::string CookieFileName(const std::string& moduleDir) { return moduleDir + "cookie"; }

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes text to a new file beside name and renames it over name, so that name holds either
// the old or the whole new text.
void ReplaceFile(const std::string& name, const std::string& text) {
  std::string temp = name + ".XXXXXX";
  int fd = mkstemp(temp.data());  // created with mode 0600
  if (fd < 0) return;
  bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temp.c_str(), name.c_str()) != 0) unlink(temp.c_str());
}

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
