/*
 * Turns the level texts into lines of text and back. SaveLevels builds the whole file in memory,
 * escaping each level so that it holds no raw tab or line feed, and hands it to ReplaceFile.
 * LoadLevels splits what it read at line feeds and gives each line to LoadLevelLine, which undoes
 * the escaping. Both go by RowsInUse, so the table needs its rows before a load.
 */
#include "tasks/level_file.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

#include "files/read_file.h"
#include "files/replace_file.h"

namespace {

// Far more than kMaxTasks rows of the longest level texts (four bytes a character); a larger
// file is no file of levels.
constexpr size_t kMaxFileBytes = size_t{32} << 20;

std::string LevelFileName(const std::string& dir) { return dir + "levels"; }

int RowsInUse(const CTaskTable& tasks) { return std::clamp(tasks.m_nTaskCount, 0, kMaxTasks); }

// The backslash is escaped too, so that a backslash followed by an n stays distinct from a line
// feed.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The text that Escaped made; none when it holds an escape that Escaped does not write.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end has no letter after it, so the text is refused.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// One line "ROW<tab>LEVEL" put into its row, when it is one.
void LoadLevelLine(CTaskTable& tasks, std::string_view line) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return;
  int row = -1;
  const auto [end, error] = std::from_chars(line.data(), line.data() + tab, row);
  // The number must fill everything before the tab: "2x" stops at the x, and an empty number or
  // one too large for int gives an error.
  if (error != std::errc() || end != line.data() + tab || row < 0 || row >= RowsInUse(tasks))
    return;
  if (std::optional<std::string> level = Unescaped(line.substr(tab + 1)))
    tasks.SetLevelText(row, std::move(*level));
}

}  // namespace

void SaveLevels(const CTaskTable& tasks, const std::string& dir) {
  std::string text;
  for (int row = 0; row < RowsInUse(tasks); ++row) {
    const std::string& level = tasks.m_tasks[row].levelText;
    // An empty level gets no line, so a later load leaves that row as it is.
    if (!level.empty()) text += std::to_string(row) + "\t" + Escaped(level) + "\n";
  }
  ReplaceFile(LevelFileName(dir), text);
}

bool LoadLevels(CTaskTable& tasks, const std::string& dir, std::string* problem) {
  std::string text;
  const EFileRead read = ReadProfileFile(LevelFileName(dir), kMaxFileBytes, &text, problem);
  if (read != EFileRead::kRead && read != EFileRead::kMissing) return false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) LoadLevelLine(tasks, line);
  return true;
}
