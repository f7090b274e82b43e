#include "app/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Length of the valid UTF-8 character at text[i], or 0 when none starts there.
size_t Utf8CharLength(const std::string& text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  unsigned char second = byte(i + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second > 0x9F) return 0;  // surrogate
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second > 0x8F) return 0;  // beyond U+10FFFF
  return length;
}

// The 1-based number of the first line holding invalid UTF-8, or 0.
int FirstInvalidLine(const std::string& text) {
  int line = 1;
  for (size_t i = 0; i < text.size();) {
    size_t length = Utf8CharLength(text, i);
    if (length == 0) return line;
    if (text[i] == '\n') ++line;
    i += length;
  }
  return 0;
}

// True for a line of blanks (spaces or tabs) only, the empty line included.
bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The whole content of an open descriptor; false on a read error.
bool ReadAll(int fd, std::string* text) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text->append(buffer, static_cast<size_t>(n));
  }
}

// Reads a regular file whole; false, with the reason, for anything else. The file is opened
// without blocking, so that a fifo cannot hold the start until someone writes to it.
bool ReadRegularFile(const std::string& path, std::string* text, std::string* reason) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *reason = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    *reason = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    *reason = "not a regular file";
  } else if (!ReadAll(fd, text)) {
    *reason = std::strerror(errno);
  }
  close(fd);
  return reason->empty();
}

}  // namespace

bool ScriptLines(const std::string& name, const std::string& text, std::string* lines,
                 std::string* error) {
  if (int bad = FirstInvalidLine(text)) {
    *error = "velmora: " + name + ": line " + std::to_string(bad) + " is not valid UTF-8";
    return false;
  }
  // The queue takes a leading "\n" as the start of one last line, so no empty line may reach it.
  std::string result;
  result.reserve(text.size() + 1);
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line(text.data() + start, end - start);
    if (line.ends_with('\r') && end < text.size()) line.remove_suffix(1);
    if (!IsBlankLine(line)) {
      result += line;
      result += '\n';
    }
    start = end + 1;
  }
  *lines = std::move(result);
  return true;
}

bool ReadScriptFile(const std::string& path, std::string* lines, std::string* error) {
  std::string text, reason;
  if (!ReadRegularFile(path, &text, &reason)) {
    *error = "velmora: cannot read " + path + ": " + reason;
    return false;
  }
  return ScriptLines(path, text, lines, error);
}
