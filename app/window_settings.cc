/*
 * Turns the window's layout into a small text of "key value" lines and back. Loading splits the
 * text into a map, then takes five entries out of it as whole numbers within bounds; one that
 * fails drops the whole result, so a caller gets a complete layout or none. Saving writes the same
 * five keys, so a key renamed on one side must be renamed on the other.
 */
#include "app/window_settings.h"

#include <charconv>
#include <map>

#include "files/read_file.h"
#include "files/replace_file.h"

namespace {

constexpr const char* kSettingsFile = "settings";
constexpr size_t kMaxFileSize = 4096;
constexpr int kMaxPixels = 32767;

using Entries = std::map<std::string, std::string, std::less<>>;

// The file's "key value" lines; none when a line has no value, or the file is missing or not
// read (problem then says why: too large to be the settings, say).
std::optional<Entries> ReadEntries(const std::string& fileName, std::string* problem) {
  std::string text, unread;
  if (ReadProfileFile(fileName, kMaxFileSize, &text, &unread) != EFileRead::kRead) {
    if (problem != nullptr) *problem = unread;
    return std::nullopt;
  }
  Entries entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline counts too; start then lies past the end of the text and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    // Leaves problem as it was, so a damaged file gives no reason.
    if (blank == std::string::npos) return std::nullopt;
    // A key that comes twice keeps its later value.
    entries[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return entries;
}

// The entry's value when it is a whole number in [min, max].
std::optional<int> Number(const Entries& entries, std::string_view key, int min, int max) {
  auto found = entries.find(key);
  if (found == entries.end()) return std::nullopt;
  const std::string& text = found->second;
  int value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit: "5x0" gives 5 with end at the x, and
  // the comparison with the text's end refuses it.
  if (failure != std::errc() || end != text.data() + text.size() || value < min || value > max)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<WindowSettings> LoadWindowSettings(const std::string& dir, std::string* problem) {
  std::optional<Entries> entries = ReadEntries(dir + kSettingsFile, problem);
  if (!entries) return std::nullopt;
  auto width = Number(*entries, "width", 1, kMaxPixels);
  auto height = Number(*entries, "height", 1, kMaxPixels);
  auto maximized = Number(*entries, "maximized", 0, 1);
  auto splitterH = Number(*entries, "splitter-h", 0, kMaxPixels);
  auto splitterV = Number(*entries, "splitter-v", 0, kMaxPixels);
  // Tests whether each value is there, not whether it is zero: a splitter at 0 is kept.
  if (!width || !height || !maximized || !splitterH || !splitterV) return std::nullopt;
  return WindowSettings{*width, *height, *maximized == 1, *splitterH, *splitterV};
}

bool SaveWindowSettings(const std::string& dir, const WindowSettings& settings) {
  const std::string text = "width " + std::to_string(settings.width) + "\nheight " +
                           std::to_string(settings.height) + "\nmaximized " +
                           (settings.maximized ? "1" : "0") + "\nsplitter-h " +
                           std::to_string(settings.splitterH) + "\nsplitter-v " +
                           std::to_string(settings.splitterV) + "\n";
  return ReplaceFile(dir + kSettingsFile, text);
}
