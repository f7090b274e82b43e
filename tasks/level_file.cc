#include "tasks/level_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "files/replace_file.h"

namespace {

// Far more than any table of levels; a larger file is read only this far.
constexpr std::streamsize kMaxFileBytes = 1 << 20;

std::string LevelFileName(const std::string& dir) { return dir + "levels"; }

int RowsInUse(const CTaskTable& tasks) { return std::clamp(tasks.m_nTaskCount, 0, kMaxTasks); }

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
  if (error != std::errc() || end != line.data() + tab || row < 0 || row >= RowsInUse(tasks))
    return;
  if (std::optional<std::string> level = Unescaped(line.substr(tab + 1)))
    tasks.m_tasks[row].levelText = std::move(*level);
}

}  // namespace

void SaveLevels(const CTaskTable& tasks, const std::string& dir) {
  std::string text;
  for (int row = 0; row < RowsInUse(tasks); ++row) {
    const std::string& level = tasks.m_tasks[row].levelText;
    if (!level.empty()) text += std::to_string(row) + "\t" + Escaped(level) + "\n";
  }
  ReplaceFile(LevelFileName(dir), text);
}

void LoadLevels(CTaskTable& tasks, const std::string& dir) {
  std::ifstream file(LevelFileName(dir), std::ios::binary);
  if (!file) return;
  std::string text(kMaxFileBytes, '\0');
  file.read(text.data(), kMaxFileBytes);
  text.resize(static_cast<size_t>(file.gcount()));
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) LoadLevelLine(tasks, line);
}
