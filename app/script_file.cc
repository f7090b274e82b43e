#include "app/script_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace

bool ScriptLines(const std::string& name, const std::string& text, std::string* lines,
                 std::string* error) {
  if (int bad = FirstInvalidLine(text)) {
    *error = "velmora: " + name + ": line " + std::to_string(bad) + " is not valid UTF-8";
    return false;
  }
  std::string result;
  result.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  if (!result.empty() && result.back() != '\n') result += '\n';
  *lines = std::move(result);
  return true;
}

bool ReadScriptFile(const std::string& path, std::string* lines, std::string* error) {
  // A directory opens as a stream that reads nothing; it is no script.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    *error = "velmora: cannot read " + path + ": " + std::strerror(EISDIR);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  if (!file || file.bad()) {
    *error = "velmora: cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  return ScriptLines(path, text.str(), lines, error);
}
