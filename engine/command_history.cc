#include "engine/command_history.h"

#include <unordered_set>

#include "engine/text.h"
#include "files/read_file.h"
#include "files/replace_file.h"

namespace {

// A file of kMaxCommands lines at their longest; anything larger is not read.
constexpr size_t kMaxFileBytes =
    CCommandHistory::kMaxCommands * (CCommandHistory::kMaxCommandBytes + 1);

std::string HistoryFileName(const std::string& dir) { return dir + "history"; }

// The bytes of the history file; a missing file reads as empty.
bool ReadHistoryText(const std::string& name, std::string* text, std::string* problem) {
  const EFileRead result = ReadProfileFile(name, kMaxFileBytes, text, problem);
  return result == EFileRead::kRead || result == EFileRead::kMissing;
}

// The non-empty lines of text, each at most kMaxCommandBytes long.
bool SplitCommands(const std::string& text, std::vector<std::string>* commands,
                   std::string* problem) {
  if (int bad = FirstInvalidUtf8Line(text)) {
    *problem = "line " + std::to_string(bad) + " is not valid UTF-8";
    return false;
  }
  int lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    if (end - start > CCommandHistory::kMaxCommandBytes) {
      *problem = "line " + std::to_string(lineNumber) + " is longer than " +
                 std::to_string(CCommandHistory::kMaxCommandBytes) + " bytes";
      return false;
    }
    if (end > start) commands->push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

// Drops every command that a newer copy of it follows, keeping the order of the rest.
void KeepNewestCopies(std::vector<std::string>* commands) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> kept;
  for (auto it = commands->rbegin(); it != commands->rend(); ++it)
    if (seen.insert(*it).second) kept.push_back(std::move(*it));
  commands->assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
}

}  // namespace

bool CCommandHistory::Add(const std::string& line) {
  m_nWalk = m_commands.size();
  if (line.empty() || line.size() > kMaxCommandBytes) return false;
  if (line.find_first_of("\r\n") != std::string::npos) return false;
  if (!m_commands.empty() && m_commands.back() == line) return false;
  // A command run again moves to the newest place.
  std::erase(m_commands, line);
  m_commands.push_back(line);
  if (m_commands.size() > kMaxCommands)
    m_commands.erase(m_commands.begin(), m_commands.end() - kMaxCommands);
  m_nWalk = m_commands.size();
  return true;
}

std::optional<std::string> CCommandHistory::Older(const std::string& typed) {
  if (m_nWalk == 0) return std::nullopt;
  if (m_nWalk == m_commands.size()) m_strTyped = typed;
  return m_commands[--m_nWalk];
}

std::optional<std::string> CCommandHistory::Newer() {
  if (m_nWalk >= m_commands.size()) return std::nullopt;
  ++m_nWalk;
  return m_nWalk == m_commands.size() ? m_strTyped : m_commands[m_nWalk];
}

// Each command once, at the place of its newest copy, as Add would have left them.
void CCommandHistory::SetCommands(std::vector<std::string> commands) {
  KeepNewestCopies(&commands);
  if (commands.size() > kMaxCommands)
    commands.erase(commands.begin(), commands.end() - kMaxCommands);
  m_commands = std::move(commands);
  m_nWalk = m_commands.size();
}

bool LoadHistoryFile(const std::string& dir, CCommandHistory* history, std::string* problem) {
  std::string text;
  std::vector<std::string> commands;
  if (!ReadHistoryText(HistoryFileName(dir), &text, problem) ||
      !SplitCommands(text, &commands, problem)) {
    history->SetCommands({});
    return false;
  }
  history->SetCommands(std::move(commands));
  return true;
}

bool SaveHistoryFile(const std::string& dir, const CCommandHistory& history) {
  std::string text;
  for (const std::string& command : history.Commands()) text += command + "\n";
  return ReplaceFile(HistoryFileName(dir), text);
}
