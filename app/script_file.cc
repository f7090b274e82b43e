#include "app/script_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/text.h"

bool ScriptLines(const std::string& name, const std::string& text, std::string* lines,
                 std::string* error) {
  if (int bad = FirstInvalidUtf8Line(text)) {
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
