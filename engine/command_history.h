#pragma once

#include <optional>
#include <string>
#include <vector>

// The commands run in the command line, oldest first, and the walk through them that Up and
// Down make: Up gives the next older command, Down the next newer one, and Down past the newest
// gives back what was typed before the walk began.
class CCommandHistory {
 public:
  static constexpr size_t kMaxCommands = 1000;
  // The longest command kept, in bytes; the history file holds no longer line.
  static constexpr size_t kMaxCommandBytes = 4096;

  // Adds a command that was run and ends the walk; a command kept before moves to the newest
  // place. Not added: an empty line, a repeat of the newest command, and a line that the file could
  // not hold as one line (a line break in it, or longer than kMaxCommandBytes). The oldest commands
  // go beyond kMaxCommands. True when the commands changed.
  bool Add(const std::string& line);

  // One step of the walk. typed is the command line's text, kept when the walk begins. None
  // when there is no older (newer) command to go to.
  std::optional<std::string> Older(const std::string& typed);
  std::optional<std::string> Newer();

  const std::vector<std::string>& Commands() const { return m_commands; }
  // Puts commands (oldest first) in place of the history, each once at its newest place,
  // keeping the newest kMaxCommands.
  void SetCommands(std::vector<std::string> commands);

 private:
  std::vector<std::string> m_commands;
  size_t m_nWalk = 0;  // position of the walk in m_commands; its size when not walking
  std::string m_strTyped;
};

// The history file "history" in dir, the directory of the cookie file: UTF-8, one command a
// line, each ended by "\n".
//
// Reads the file into history. A missing file leaves the history empty and is fine. A file that
// cannot be taken as a history (a directory or other non-file in its place, a read error, bytes
// that are not UTF-8, a line longer than kMaxCommandBytes) leaves the history empty, returns
// false and says why in problem; the file is then left as it is.
bool LoadHistoryFile(const std::string& dir, CCommandHistory* history, std::string* problem);

// Replaces the file with the history's commands: a new file, readable by its owner alone,
// renamed over the old one. False when it could not be written; the old file then stays.
bool SaveHistoryFile(const std::string& dir, const CCommandHistory& history);
