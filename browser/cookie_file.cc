#include "browser/cookie_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

constexpr size_t kCookieBuffer = 4096;

std::string CookieFileName(const std::string& moduleDir) { return moduleDir + "cookie"; }

bool HoldsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// The temporary file names that ReplaceFile makes beside name: name, a dot and six characters.
bool IsTemporaryName(const std::string& entry, const std::string& name) {
  if (entry.size() != name.size() + 7 || !entry.starts_with(name + ".")) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(name.size()) + 1, entry.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Up to limit bytes of a regular file; false for anything else (a fifo or a device is not
// waited for) or when it cannot be opened.
bool ReadRegularFile(const std::string& name, size_t limit, std::string* text) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string buffer(regular ? limit : 0, '\0');
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  buffer.resize(done);
  *text = std::move(buffer);
  return regular;
}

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

std::string WithoutControlPairs(const std::string& text, int* skipped) {
  std::string kept;
  bool keptAny = false;
  *skipped = 0;
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find(';', start), text.size());
    std::string_view pair(text.data() + start, end - start);
    if (HoldsControlCharacter(pair)) {
      ++*skipped;
    } else {
      if (keptAny) kept += ';';
      kept += pair;
      keptAny = true;
    }
    start = end + 1;
  }
  return kept;
}

int RestoreCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url) {
  std::string text;
  if (!ReadRegularFile(CookieFileName(moduleDir), kCookieBuffer - 1, &text)) return 0;
  text.resize(strnlen(text.c_str(), text.size()));
  int skipped = 0;
  store.SetCookie(url, WithoutControlPairs(text, &skipped));
  return skipped;
}

void SaveCookie(ICookieStore& store, const std::string& moduleDir, const std::string& url) {
  std::string text;
  if (!store.GetCookie(url, &text) || text.size() > kCookieBuffer - 1) return;
  int skipped = 0;
  std::string saved = WithoutControlPairs(text, &skipped);
  if (saved.empty() && !text.empty()) return;
  ReplaceFile(CookieFileName(moduleDir), saved);
}

void RemoveLeftoverCookieFiles(const std::string& moduleDir) {
  const std::string dir = moduleDir.empty() ? "." : moduleDir;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    if (IsTemporaryName(it->path().filename().string(), "cookie") && it->is_regular_file(ignored))
      std::filesystem::remove(it->path(), ignored);
  }
}
