#include "app/script_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/text.h"
#include "files/read_file.h"

namespace {

// True for a line of blanks (spaces or tabs) only, the empty line included.
bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Why a script file could not be read, for the start-up message.
std::string ReadProblem(EFileRead result) {
  switch (result) {
    case EFileRead::kMissing:
      return std::strerror(ENOENT);
    case EFileRead::kDirectory:
      return std::strerror(EISDIR);
    case EFileRead::kNotRegular:
      return "not a regular file";
    case EFileRead::kRead:
    case EFileRead::kFailed:
      break;
  }
  return std::strerror(errno);
}

}  // namespace

bool ScriptLines(const std::string& name, const std::string& text, std::string* lines,
                 std::string* error) {
  if (int bad = FirstInvalidUtf8Line(text)) {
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
  std::string text;
  const EFileRead result = ReadRegularFile(path, std::numeric_limits<size_t>::max(), &text);
  if (result != EFileRead::kRead) {
    *error = "velmora: cannot read " + path + ": " + ReadProblem(result);
    return false;
  }
  return ScriptLines(path, text, lines, error);
}
