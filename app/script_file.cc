#include "app/script_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/text.h"
#include "files/read_file.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// True for a line of blanks (spaces or tabs) only, the empty line included, and for a comment.
bool IsSkippedLine(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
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

bool ScriptLines(const std::string& name, const std::string& text, ScriptText* script,
                 std::string* error) {
  if (int bad = FirstInvalidUtf8Line(text)) {
    *error = "velmora: " + name + ": line " + std::to_string(bad) + " is not valid UTF-8";
    return false;
  }
  // The queue takes a leading "\n" as the start of one last line, so no empty line may reach it.
  ScriptText result;
  result.lines.reserve(text.size() + 1);
  int number = 0;
  for (size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
       start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line(text.data() + start, end - start);
    ++number;
    // A line ending in CR loses it, the last line without a newline too.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!IsSkippedLine(line)) {
      result.lines += line;
      result.lines += '\n';
      result.lineNumbers.push_back(number);
    }
    start = end + 1;
  }
  *script = std::move(result);
  return true;
}

bool ReadScriptFile(const std::string& path, ScriptText* script, std::string* error) {
  std::string text;
  const EFileRead result = ReadRegularFile(path, std::numeric_limits<size_t>::max(), &text);
  if (result != EFileRead::kRead) {
    *error = "velmora: cannot read " + path + ": " + ReadProblem(result);
    return false;
  }
  return ScriptLines(path, text, script, error);
}
